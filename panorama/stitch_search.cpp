// Auto stitching: the search that places every image by maximising its seam score, one
// step per idle cycle, and the command that starts and stops it.
#include <algorithm>
#include <cmath>

#include "bus.h"
#include "core/trace.h"
#include "panorama/panohost.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "platform/clock.h"
#include "scene/dsktbl.h"

namespace {

constexpr int32_t kResultFailed = static_cast<int32_t>(0xf0000004);
constexpr float kRadToDegF = 57.295780490442965f;
constexpr float kTurnRate = 0.002f;  // a camera turn takes 500 ms

BestStitch& bestOf(CQXRmain& main, int32_t i) { return main.best[static_cast<size_t>(i)]; }

// The places of the scans' trials: the pan fixed and the tilt scanned, or one of the two
// scanned and the other taken from the image's best placement so far.
std::pair<float, float> scanTilt(CQXRmain&, int32_t, float tilt, float pan) { return {pan, tilt}; }
std::pair<float, float> scanPanAtBestTilt(CQXRmain& main, int32_t image, float pan, float) {
  return {pan, bestOf(main, image).tilt};
}
std::pair<float, float> scanTiltAtBestPan(CQXRmain& main, int32_t image, float tilt, float) {
  return {bestOf(main, image).pan, tilt};
}

void resetBest(CQXRmain& main) {
  for (int32_t i = 0; i < main.imageCount(); ++i) bestOf(main, i) = {0.0f, panOf(main, i), tiltOf(main, i)};
}

// Redraws while stitching are paced by their own duration, and asked for at every change
// of state and throughout a camera turn.
void paceRedraw(CQXRmain& main, uint32_t now) {
  StitchRun& run = stitchRun();
  if (run.redrawPending) {
    run.redrawDuration = now - run.redrawStart;
    run.redrawPending = false;
  }
  bool request = false;
  if (run.autoState != run.redrawState || run.turning) {
    run.redrawDuration = 0;
    run.redrawState = run.autoState;
    request = true;
  } else if (run.redrawDuration == 0 || static_cast<int32_t>(now - run.nextRedraw) > 0) {
    request = true;
  }
  if (!request) return;
  run.nextRedraw = now + 2 * run.redrawDuration - 100;
  main.showWindow();
  run.redrawPending = true;
  run.redrawStart = now;
}

void setUpImage(CQXRmain& main, uint32_t now) {
  StitchRun& run = stitchRun();
  const int32_t idx = run.current;
  run.autoState = kAutoSearch;
  const float radius = ringRadius(main);
  const float d = static_cast<float>(pano().band) * kRadToDegF / radius * 0.4f;
  float v = 1.0f;
  if (pano().spherical) v = main.imageCount() == 2 ? 0.02f : 0.1f;
  const float spacing = pano().nominalSpacing;
  const float pan = panOf(main, idx), tilt = tiltOf(main, idx);
  // On a closed ring whose lens is wider than the layout's guess, the ring shrinks as
  // the lap goes on, and the move an image needs toward its predecessor (toward rising
  // pan) grows with it: that side of the window follows the gap to the predecessor
  // when the gap is wider than the spacing. (A gap beyond two spacings, or none that is
  // a number, comes from a damaged project and widens the window no further.)
  float gap = std::fabs(NearestAngle(panOf(main, idx - 1), pan) - pan);
  if (!(gap <= 2 * spacing)) gap = 2 * spacing;
  const float window = std::max(spacing, gap) * v * 0.6f;
  run.pan = {pan - spacing * v * 0.6f, pan, pan + window, pan, -std::fabs(d * v)};
  run.tilt = {tilt - 5.0f * v, tilt, tilt + 5.0f * v, tilt, -std::fabs(1.5f * d * v)};
  CVector cameraAngles = cameraNode()->baseRotation();
  run.turnPanFrom = cameraAngles.z;
  run.turnPanTo = NearestAngle(pan + spacing * 0.5f, cameraAngles.z);
  run.turnTiltFrom = cameraAngles.x;
  run.turnTiltTo = NearestAngle(tilt, cameraAngles.x);
  run.turning = true;
  run.turnStart = now;
}

// Moves the camera along its turn; true while the turn still runs. Without a view
// nobody watches the turn, so the camera is put at its end at once.
bool turnCamera(uint32_t now) {
  StitchRun& run = stitchRun();
  if (!run.turning) return false;
  NodeTransform* node = cameraNode();
  float p = pano().view == 0 ? 2.0f : static_cast<float>(now - run.turnStart) * kTurnRate;
  if (p > 1.0f) {
    run.turning = false;
    if (pano().view == 0) p = 1.0f;
    else return false;
  }
  CVector angles = node->baseRotation();
  angles.z = (1 - p) * run.turnPanFrom + p * run.turnPanTo;
  angles.x = (1 - p) * run.turnTiltFrom + p * run.turnTiltTo;
  node->SetBaseRotation(angles);
  node->SetState(1);
  return run.turning;
}

void beginCommonTilt(CQXRmain& main) {
  StitchRun& run = stitchRun();
  run.autoState = kAutoCommonTilt;
  const float tilt = tiltOf(main, 0);
  bestOf(main, 0) = {0.0f, panOf(main, 0), tilt};
  run.tilt = {tilt - 25.0f, tilt, tilt + 25.0f, tilt, -0.5f};
}

// States 2 and 3: one pan candidate with its tilt scan.
void searchStep(CQXRmain& main, uint32_t now) {
  StitchRun& run = stitchRun();
  if (turnCamera(now)) return;
  const int32_t idx = run.current;
  const BestStitch saved = bestOf(main, idx);
  bestOf(main, idx).score = 0;
  const float pan = run.pan.current;
  lineScan(main, idx, run.tilt, 0.8f, scanTilt, pan);
  const float scanned = bestOf(main, idx).score;
  if (saved.score > scanned) {
    bestOf(main, idx) = saved;
    if (scanFellBelow(scanned, saved.score, 0.4f)) leaveScanSide(run.pan);
  }
  if (advanceScan(run.pan)) {
    tryImage(main, run.pan.current, run.tilt.start);
    return;
  }
  BestStitch& best = bestOf(main, idx);
  if (run.autoState == kAutoSearch) {
    run.autoState = kAutoRefine;
    best.score = 0;
    const float p = std::fabs(run.pan.step), t = std::fabs(run.tilt.step);
    run.pan = {best.pan - 2 * p, best.pan, best.pan + 2 * p, best.pan, -std::fabs(p / 4)};
    run.tilt = {best.tilt - 2 * t, best.tilt, best.tilt + 2 * t, best.tilt, -std::fabs(t / 4)};
    tryImage(main, best.pan, best.tilt);
    return;
  }
  tryImage(main, best.pan, best.tilt);
  const int32_t n = main.imageCount();
  run.current = (idx + 1) % n;
  if (run.current == 1 || (run.current == 0 && !ringClosed(main))) {
    closeRing(main);
    beginCommonTilt(main);
  } else
    run.autoState = kAutoSetUp;
}

// State 4: one trial of the whole ring's common tilt.
void commonTiltStep(CQXRmain& main) {
  StitchRun& run = stitchRun();
  const BestStitch saved = bestOf(main, 0);
  bestOf(main, 0).score = 0;
  tryCorrection(main, saved.pan, run.tilt.current);
  const float score = bestOf(main, 0).score;
  if (saved.score > score) {
    bestOf(main, 0) = saved;
    if (scanFellBelow(score, saved.score, 0.9f)) leaveScanSide(run.tilt);
  }
  // A spherical ring has no common tilt to scan: after its one trial it goes on to the
  // fine passes, where it would otherwise never finish.
  if (pano().spherical || !advanceScan(run.tilt)) {
    const BestStitch& best = bestOf(main, 0);
    tryCorrection(main, best.pan, best.tilt);
    run.autoState = kAutoFinePasses;
  }
}

// State 5: a fine pan pass and a fine tilt pass over every image but the first.
void finePasses(CQXRmain& main) {
  StitchRun& run = stitchRun();
  for (int pass = 0; pass < 2; ++pass) {
    resetBest(main);
    for (int32_t idx = 1; idx < main.imageCount(); ++idx) {
      run.current = idx;
      BestStitch& best = bestOf(main, idx);
      tryImage(main, best.pan, best.tilt);
      const bool panPass = pass == 0;
      const float start = panPass ? best.pan : best.tilt;
      ScanRange scan{start - 0.5f, start, start + 0.5f, start, -0.25f};
      lineScan(main, idx, scan, 0.8f, panPass ? scanPanAtBestTilt : scanTiltAtBestPan, 0.0f);
      tryImage(main, bestOf(main, idx).pan, bestOf(main, idx).tilt);
    }
  }
  run.current = 0;
  run.autoState = kAutoFinish;
}

void finish(CQXRmain& main) {
  traceLog("end stitching\n");
  main.state = kStateIdle;
  stitchRun().autoState = kAutoIdle;
  pressToolbarButton(kCmdStitching, false);
  main.sendPath(":MAIN.BUTTON");
  main.writeInt(kModeSelectCamera);
  main.sendPath(":MAIN.FINISH");
  main.sendString("stitching");
}

}  // namespace

int stitchCycle(CQXRmain& main) {
  clampCameraTilt(main);
  if (main.state != kStateStitching) return 0;
  if (!ringReady(main) || main.best.size() != main.images.size()) {
    main.state = kStateIdle;
    return 0;
  }
  const uint32_t now = lv::timeGetTime();
  paceRedraw(main, now);
  const RingSceneCache step;
  RingScene scene = ringScene();
  for (const PanoImage& image : main.images) updateNodeMatrix(scene.transforms[image.node]);
  StitchRun& run = stitchRun();
  switch (run.autoState) {
    case kAutoSetUp:
      setUpImage(main, now);
      searchStep(main, now);
      break;
    case kAutoSearch:
    case kAutoRefine:
      searchStep(main, now);
      break;
    case kAutoCommonTilt:
      commonTiltStep(main);
      break;
    case kAutoFinePasses:
      finePasses(main);
      break;
    case kAutoFinish:
      finish(main);
      break;
    default:
      break;
  }
  return 0;
}

int OnStitching(CQXRmain& main) {
  if (!checkImages("start auto stitching")) return kResultFailed;
  if (pano().singlePanorama)
    return showMessage(kResultFailed, "WARNING", "  Can't start auto stitching because of single image");
  if (main.state == kStateStitching) {
    main.state = kStateIdle;
    pressToolbarButton(kCmdStitching, false);
    return 0;
  }
  // A new table replaces the old one (which the vector frees).
  main.best.assign(main.images.size(), BestStitch{});
  StitchRun& run = stitchRun();
  run.current = 1;
  run.pan = {0, 0, 0, 0, -std::fabs(run.pan.step)};
  run.tilt = {0, 0, 0, 0, -std::fabs(run.tilt.step)};
  run.lastShown = -1;
  main.state = kStateStitching;
  run.autoState = kAutoSetUp;
  pressToolbarButton(kCmdStitching, true);
  main.sendPath(":TRACK.UNDO.SAVE");
  main.writeInt(0);
  return 0;
}
