// The two moves of the ring: one image (and those after it, or the whole closed ring)
// by a pan and tilt change, and the whole ring's focal length and common tilt.
#include <cmath>
#include <vector>

#include "bus.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"

namespace {

// Applies a pan and tilt change to the image nodes and judges the result by how well the seams
// match. moveImage limits the request, turns the nodes, sets them back on the ring and takes the
// seam job toward the previous image. finishTrial then turns that job's score into seam
// corrections, a best-table entry and a status line, at once or later while a TrialCollector
// lives. correctLens works on the whole ring and scores its neighbouring pairs together. The
// radius is read back from the first node's position, so every change of angles must end in
// placeOnRing.
constexpr float kDegToRadF = 0.017453292222222222f;

float degrees(double radians) { return static_cast<float>(radians * kRadToDeg); }
float atan2Deg(float y, float x) { return degrees(std::atan2(y, x)); }

// The focal length shown to the user, in millimetres of a 35 mm frame.
float focalMm(float radius, float side) { return side > 0 ? 17.5f * radius / side : 0.0f; }

void addAngles(NodeTransform& node, float tilt, float roll, float pan) {
  CVector angles = node.baseRotation();
  node.SetBaseRotation(CVector(angles.x + tilt, angles.y + roll, angles.z + pan));
}

void turnCameraNode(float tilt, float pan) {
  if (NodeTransform* node = cameraNode()) {
    addAngles(*node, tilt, 0.0f, pan);
    node->SetState(1);
  }
}

// Records a trial's outcome while auto stitching runs: the best placement found so far.
void recordBest(CQXRmain& main, int32_t image, float score, float pan, float tilt) {
  if (main.state != kStateStitching || image < 0 || image >= static_cast<int32_t>(main.best.size())) return;
  BestStitch& entry = main.best[static_cast<size_t>(image)];
  // Strictly lower, so the earlier of two equal trials keeps the entry.
  if (entry.score < score) entry = {score, pan, tilt};
}

// Where moveImage leaves its trials unscored, or null.
std::vector<TrialRecord>* trialCollector = nullptr;

float halfAngle(CQXRmain& main, int32_t i, float radius) {
  int32_t n = main.imageCount();
  // The width is laid off to each side of the centre, so this is half the image's angle: 45
  // degrees when width equals radius. The double modulo lets callers pass idx - 1 for image 0, as
  // (-1 % 12 + 12) % 12 = 11.
  return atan2Deg(static_cast<float>(main.images[static_cast<size_t>(((i % n) + n) % n)].width), radius);
}

// The pan limits of moveImage: a move is refused (0) when it would open a gap to the
// previous image or make the two overlap too much.
float limitPan(CQXRmain& main, int32_t idx, float a, float radius, bool closed, float focal) {
  const int32_t n = main.imageCount();
  // Pans fall along the ring, so the gap to the previous image is normally positive; a < 0 widens
  // it and a > 0 narrows it.
  float gap = NearestAngle(panOf(main, idx - 1), panOf(main, idx)) - panOf(main, idx);
  float span = halfAngle(main, idx - 1, radius) + halfAngle(main, idx, radius);
  // The first image of an open ring has no real predecessor; 360 keeps the overlap test below from
  // refusing its move.
  if (idx == 0 && !closed && gap < 0) gap = 360.0f;
  if (pano().spherical) {
    // 1.2 times an even share of the turn: four images give 108 degrees, so widening stops at a
    // gap of 110 and narrowing at 27.
    span = 432.0f / static_cast<float>(n);
    if (n == 2) gap = std::fabs(gap);
  }
  if (a < 0) {
    if (idx == 0 ? focal > 128.0f : gap >= span + 2.0f) return 0.0f;
  } else if (a > 0) {
    if (gap <= span * 0.25f) return 0.0f;
  }
  return a;
}

// The tilt limits of moveImage: an image stays near its predecessor's tilt (the first
// image near the horizon).
float limitTilt(CQXRmain& main, int32_t idx, float b, float radius) {
  float limit = atan2Deg(pano().maxHeight, radius);
  float reference = 0.0f;
  if (idx != 0) {
    limit *= 0.2f;
    reference = tiltOf(main, idx - 1);
  }
  float tilt = tiltOf(main, idx);
  // The change is cut so that the tilt lands on the bound. With reference 2, limit 5 and tilt 6, a
  // request of 3 becomes 1; from a tilt of 9 already outside, it becomes -2 and brings the image
  // back.
  if (b < 0 && tilt + b <= reference - limit) b = reference - limit - tilt;
  if (b > 0 && tilt + b >= reference + limit) b = reference + limit - tilt;
  return b;
}

void showMoveStatus(CQXRmain& main, int32_t idx, const CVector& angles, float score) {
  StitchRun& run = stitchRun();
  if (!pano().batch) {
    main.showStatus("Image %d  : angle %0.1f  tilt %0.1f  stitch %0.1f", idx + 1,
                    static_cast<double>(NearestAngle(angles.z, 0.0f)),
                    static_cast<double>(pano().spherical ? angles.y : angles.x), static_cast<double>(score));
  } else if (run.autoState != kAutoFinePasses && idx != run.lastShown) {
    // Remembered so that the many trials of one image write the batch line once.
    run.lastShown = idx;
    const int32_t n = main.imageCount();
    main.showStatus("Stitching %s", main.images[static_cast<size_t>((idx - 1 + n) % n)].file.c_str());
  }
}

}  // namespace

void placeOnRing(NodeTransform& node, float radius) {
  CVector angles = node.baseRotation();
  matrix m = matrix::Identity();
  m.SetRotation(angles.x, angles.y, angles.z);
  // The rotation is read from the node, so the angles must be final before this call.
  node.SetBasePosition(m.TransformPoint(CVector(0, radius, 0)));
  node.SetState(1);
}

void scaleCameraFov(float ratio) {
  // Goes halfway between keeping the field of view and scaling it by 1 / ratio: at ratio 0.8 a
  // view of 40 degrees becomes 45.
  if (camera* c = currentCamera()) c->SetFov((1.0f / ratio + 1.0f) * c->fov() * 0.5f);
}

int moveImage(CQXRmain& main, float a, float b) {
  if (!ringReady(main)) return 0;
  if (pano().singlePanorama) return correctLens(main, a, b);
  const int32_t n = main.imageCount();
  const int32_t idx = ((stitchRun().current % n) + n) % n;
  float radius = ringRadius(main);
  const bool closed = ringClosed(main) != 0;
  const float focal = focalMm(radius, pano().referenceSide);
  if (a != 0) {
    a = limitPan(main, idx, a, radius, closed, focal);
    b = limitTilt(main, idx, b, radius);
  }
  // On a closed ring the tilt fades along the lap: each following image gets half a share less, so
  // with n = 5 and b = 4 the images tilt by 4, 3.5, 3, 2.5 and 2.
  const float share = closed && n > 1 ? b / static_cast<float>(n - 1) : 0.0f;
  const bool spread = closed || idx == 0;
  float h = 1.0f;
  if (spread) {
    // The flat-image factor is 1 / 360, so a = 3.6 gives h = 0.99: turning toward rising pan
    // shrinks the ring.
    float k = pano().spherical && n > 1 ? (a / static_cast<float>(n - 1)) * kDegToRadF * 2.0f : a * 0.0027777778f;
    h = 1.0f - k;
    // A move that would shrink the ring to half its radius or less (or turn it inside
    // out) is no placement at all.
    if (!(h > 0.5f)) return 0;
    radius *= h;
  }
  scaleCameraFov(h);
  turnCameraNode(0.3f * b, idx == 0 ? 0.2f * a : 0.0f);

  float tiltSum = 0.0f, panSum = 0.0f, g = 0.0f;
  // A spread move visits all n images starting at idx, with imageNode wrapping the index;
  // otherwise only idx and the images after it move.
  const int32_t end = n + (spread ? idx : 0);
  for (int32_t i = idx; i < end; ++i) {
    NodeTransform& node = imageNode(main, i);
    float pan = node.baseRotation().z;
    // Both pans are read before either node turns, so q is the old step, then forced to run toward
    // falling pan.
    float q = NearestAngle(panOf(main, i + 1), pan) - pan;
    if (q > 0) q -= 360.0f;
    // A smaller ring needs wider steps. With h = 0.99 and q = -30, g is about 0.29, so after a =
    // 3.6 the next image turns by 3.31, and the turn has nearly died out when the lap closes.
    // Without spread g stays 0 and the images turn together.
    if (spread) g = degrees(std::atan(std::sin(q * kDegToRadF) * (h - 1.0f)));
    float d = b - tiltSum;
    if (!pano().spherical)
      addAngles(node, d, 0.3f * d, 0.0f);
    else
      addAngles(node, 0.0f, d, 0.0f);
    tiltSum += share * 0.5f;
    addAngles(node, 0.0f, 0.0f, a - panSum);
    panSum += g;
    placeOnRing(node, radius);
  }

  TrialRecord trial;
  trial.moved = true;
  trial.image = idx;
  trial.pan = panOf(main, idx);
  trial.tilt = tiltOf(main, idx);
  trial.angles = imageNode(main, idx).baseRotation();
  // Taken now, because the job holds the seam ends of this placement and a collected trial is
  // scored after the ring has moved on.
  trial.seam = pairSeam(main, idx - 1, idx);
  if (trialCollector)
    trialCollector->push_back(trial);
  else
    finishTrial(main, trial, scoreSeam(trial.seam));
  return 1;
}

void finishTrial(CQXRmain& main, const TrialRecord& trial, const SeamOutcome& outcome) {
  if (!trial.moved) return;
  const float score = applySeam(main, trial.seam, outcome);
  recordBest(main, trial.image, score, trial.pan, trial.tilt);
  showMoveStatus(main, trial.image, trial.angles, score);
}

// The previous collector is kept and put back by the destructor, so nested instances must end in
// reverse order.
TrialCollector::TrialCollector(std::vector<TrialRecord>& into) : outer_(trialCollector) { trialCollector = &into; }
TrialCollector::~TrialCollector() { trialCollector = outer_; }

int correctLens(CQXRmain& main, float a, float t) {
  if (!ringReady(main) || main.imageCount() < 2) return 0;
  const int32_t n = main.imageCount();
  const bool single = pano().singlePanorama != nullptr;
  if (single) t = 0.0f;
  float radius = ringRadius(main);
  float focal = focalMm(radius, pano().referenceSide);
  const bool closed = ringClosed(main) != 0;
  bool keepPans = closed;  // a closed ring without gaps only changes its radius
  float overlap = 0.0f;
  if (single) {
    // On a closed single panorama a positive request is replaced by the angle left between the
    // last and first strips: their pan difference less both half angles.
    if (closed && a > 0)
      a = NearestAngle(panOf(main, n - 1), panOf(main, 0)) - panOf(main, 0) -
          degrees(std::atan(static_cast<float>(main.images.front().width) / radius)) -
          degrees(std::atan(static_cast<float>(main.images.back().width) / radius));
    focal = focalMm(radius, pano().maxHeight);
    keepPans = false;
  } else if (a != 0) {
    bool gap = false;
    for (int32_t k = 0; k + 1 < n; ++k) {
      float o = NearestAngle(panOf(main, k), panOf(main, k + 1)) - panOf(main, k + 1);
      float c = pano().spherical ? 432.0f / static_cast<float>(n)
                                 : halfAngle(main, k, radius) + halfAngle(main, k + 1, radius);
      if (pano().spherical && n == 2) o = std::fabs(o);
      if (a < 0 && o >= c) gap = true;
      // Positive in total when the steps average less than 0.4 of the span two images cover.
      if (a > 0) overlap += 0.4f * c - o;
    }
    keepPans = closed && !gap;
  }
  if (a > 0 && ((overlap > 0 && keepPans) || focal < 8.0f)) a = 0.0f;
  if (a < 0 && focal > 128.0f && !keepPans) a = 0.0f;

  float meanStep = 0.0f;
  for (int32_t k = 0; k + 1 < n; ++k) meanStep += NearestAngle(panOf(main, k + 1), panOf(main, k)) - panOf(main, k);
  meanStep /= static_cast<float>(n - 1);
  // meanStep is negative, so a > 0 shortens the steps in this formula and shrinks the radius: a =
  // 12 over 12 images at -30 gives tan(14.5) / tan(15), about 0.965.
  const float ratio = static_cast<float>(std::tan((a / static_cast<float>(n) + meanStep) * 0.5f * kDegToRadF) /
                                         std::tan(meanStep * 0.5f * kDegToRadF));
  // Images stacked on one angle, or a change past a half turn, give no usable ring.
  if (!std::isfinite(ratio) || ratio <= 0.0f) return 0;
  radius *= ratio;

  float meanTilt = 0.0f;
  for (int32_t j = 0; j < n; ++j) meanTilt += tiltOf(main, j);
  meanTilt /= static_cast<float>(n);
  const float limit = atan2Deg(pano().maxHeight, radius);
  // Only a tilt leading further out is dropped; one back toward the horizon still passes.
  if (meanTilt >= limit && t > 0) {
    t = 0.0f;
    meanTilt = limit;
  }
  if (meanTilt <= -limit && t < 0) {
    t = 0.0f;
    meanTilt = -limit;
  }
  turnCameraNode(0.9f * t, 0.0f);
  scaleCameraFov(ratio);

  float shift = 0.0f;
  for (int32_t j = 0; j < n; ++j) {
    NodeTransform& node = imageNode(main, j);
    if (!keepPans) {
      float pan = node.baseRotation().z;
      float step = NearestAngle(panOf(main, j + 1), pan) - pan;
      // The camera turns along with the image it faces, by the same amount.
      if (j == stitchRun().facing) turnCameraNode(0.0f, a - shift);
      addAngles(node, 0.0f, 0.0f, a - shift);
      // For a step equal to the mean this adds a / n, so in the example above the images turn by
      // 12, 11, 10 and so on, widening each step by a degree as the ring shrinks.
      shift += 2.0f * degrees(std::atan(std::tan(step * 0.5f * kDegToRadF) * ratio)) - step;
    }
    if (pano().spherical)
      addAngles(node, 0.0f, t, 0.0f);
    else
      addAngles(node, t, 0.0f, 0.0f);
    placeOnRing(node, radius);
  }

  // The pairs of one placement are independent: scored at once, summed in their order.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  for (int32_t k = 0; k + 1 < n; ++k) pairs.emplace_back(k, k + 1);
  // The seam from last to first counts only when the pans were kept.
  if (keepPans) pairs.emplace_back(n - 1, 0);
  float total = 0.0f;
  for (float score : pairScores(main, pairs)) total += score;
  const float average = total / static_cast<float>(n);
  // The average for the whole ring competes for the first image's entry.
  recordBest(main, 0, average, panOf(main, 0), tiltOf(main, 0));
  if (!pano().batch)
    main.showStatus("Correction : range %0.0f focus %0.1fmm  tilt %0.1f stitch %0.1f",
                    static_cast<double>(panRange(main)), static_cast<double>(focal),
                    static_cast<double>(meanTilt), static_cast<double>(average));
  return 1;
}
