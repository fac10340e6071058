// The line scan of auto stitching with its trials scored at once. A trial moves the ring
// from where the trial before left it (on a closed ring every image and the ring's
// radius move a little), so the moves run one after another on the program's thread;
// they are cheap. The seam scores they lead to are what costs, and they depend only on
// the placements: they are scored together on the threads the process may use, and the
// scan's rules (keep the best, leave a side on a clear fall) replayed over them in order
// give every pan, tilt, corrections and status line that one thread gives.
#include <algorithm>
#include <cmath>
#include <vector>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"

namespace {

// What a trial changes: the image nodes, the camera node and the camera's field of view.
struct RingState {
  std::vector<NodeTransform> images;
  NodeTransform camera{};
  bool hasCamera = false;
  float fov = 0;
  bool hasFov = false;
};

RingState saveRing(CQXRmain& main) {
  RingState state;
  for (int32_t i = 0; i < main.imageCount(); ++i) state.images.push_back(imageNode(main, i));
  if (NodeTransform* node = cameraNode()) state.camera = *node, state.hasCamera = true;
  if (camera* c = currentCamera()) state.fov = c->fov(), state.hasFov = true;
  return state;
}

void restoreRing(CQXRmain& main, const RingState& state) {
  for (int32_t i = 0; i < main.imageCount(); ++i) imageNode(main, i) = state.images[static_cast<size_t>(i)];
  if (state.hasCamera) *cameraNode() = state.camera;
  if (state.hasFov) currentCamera()->SetFov(state.fov);
}

BestStitch& bestOf(CQXRmain& main, int32_t i) { return main.best[static_cast<size_t>(i)]; }

// The values the scan takes from its current one to the end of its side, when no trial
// falls below: at most `most` of them. (Past a side's end the trials would start from
// wherever the side's last trial left the ring, which an early leave changes.)
std::vector<float> sideValues(const ScanRange& scan, size_t most) {
  std::vector<float> values{scan.current};
  ScanRange plan = scan;
  const bool down = plan.step < 0;
  while (values.size() < most && advanceScan(plan) && (plan.step < 0) == down) values.push_back(plan.current);
  return values;
}

// The trials of one batch: their arguments, their records and the ring after each.
struct Batch {
  std::vector<std::pair<float, float>> places;
  std::vector<TrialRecord> trials;
  std::vector<RingState> after;
};

Batch moveAll(CQXRmain& main, int32_t image, const std::vector<float>& values, TrialPlace place, float fixed) {
  Batch batch;
  TrialCollector collect(batch.trials);
  for (float value : values) {
    batch.places.push_back(place(main, image, value, fixed));
    const size_t before = batch.trials.size();
    tryImage(main, batch.places.back().first, batch.places.back().second);
    if (batch.trials.size() == before) batch.trials.emplace_back();  // a refused move
    batch.after.push_back(saveRing(main));
  }
  return batch;
}

std::vector<SeamOutcome> scoreAll(const Batch& batch) {
  std::vector<SeamJob> jobs;
  for (const TrialRecord& trial : batch.trials) jobs.push_back(trial.moved ? trial.seam : SeamJob());
  return scoreSeams(jobs);
}

}  // namespace

bool advanceScan(ScanRange& scan) {
  // A set too narrow for a seam band gives no step: the start is the only candidate,
  // and the scan must end rather than try it for ever.
  if (!(std::fabs(scan.step) > 0)) return false;
  // An angle so large that the step no longer changes it (or one that is not finite, from
  // a damaged project) would keep the scan on the same value for ever.
  const float stepped = scan.current + scan.step;
  if (stepped == scan.current || !std::isfinite(stepped)) return false;
  scan.current = stepped;
  if (scan.current < scan.lower) {
    scan.step = std::fabs(scan.step);
    scan.current = scan.start;
  }
  return scan.current <= scan.upper;
}

void leaveScanSide(ScanRange& scan) {
  if (scan.step > 0) {
    scan.current = scan.upper;
  } else {
    scan.step = std::fabs(scan.step);
    scan.current = scan.start;
  }
}

bool scanFellBelow(float score, float best, float threshold) { return best > 0 && score / best < threshold; }

void lineScan(CQXRmain& main, int32_t image, ScanRange& scan, float threshold, TrialPlace place, float fixed) {
  scan.step = -std::fabs(scan.step);
  scan.current = scan.start;
  const size_t most = static_cast<size_t>(searchThreads());
  while (true) {
    // The trials past a side's early leave are scored for nothing, on threads that would
    // otherwise wait.
    const std::vector<float> values = sideValues(scan, most);
    const Batch batch = moveAll(main, image, values, place, fixed);
    const std::vector<SeamOutcome> outcomes = scoreAll(batch);
    for (size_t k = 0;; ++k) {
      const bool last = k + 1 == values.size();
      BestStitch saved = bestOf(main, image);
      bestOf(main, image).score = 0;
      finishTrial(main, batch.trials[k], outcomes[k]);
      const float score = bestOf(main, image).score;
      bool left = false;
      if (saved.score > score) {
        bestOf(main, image) = saved;
        if (scanFellBelow(score, saved.score, threshold)) {
          leaveScanSide(scan);
          left = true;
        }
      }
      const bool more = advanceScan(scan);
      // The next trial as the one-thread scan would make it; unless it is the batch's
      // next, the ring goes back to where this trial left it.
      const bool planned = more && !left && !last && batch.places[k + 1] == place(main, image, scan.current, fixed);
      if (!planned && !last) restoreRing(main, batch.after[k]);
      if (!more) return;
      if (!planned) break;
    }
  }
}
