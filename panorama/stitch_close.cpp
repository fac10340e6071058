// Closing a ring whose lens differs from the layout's guess. On a closed ring the seam
// score cannot see the lens: with every step re-spread by the tan law the seam ends fall
// on the same pixels. The lens is fixed only by closure, as a side effect of the pan
// moves, and when an image's move goes the wrong way its seam takes up the angle the
// others lack. This pass looks for that seam and gives it the angle it matches best.
#include <algorithm>
#include <cmath>
#include <vector>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"

namespace {

constexpr double kDegToRad = 0.017453292222222222;
// A step this much above the median has taken up the missing angle. (Rings whose steps
// the lap found to a degree stay well below it: a degree is 3% of a 30 degree step.)
constexpr double kAbsorbing = 1.25;
// The absorbing step is tried from 0.6 to 1.4 times the median, coarsely, then finely
// around the best.
constexpr double kLowest = 0.6, kHighest = 1.4, kCoarse = 0.25, kFine = 0.05;

// Pan steps from each image to the next, round the ring (positive, degrees).
std::vector<double> ringSteps(CQXRmain& main) {
  const int32_t n = main.imageCount();
  std::vector<double> steps(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) steps[k] = panOf(main, k) - NearestAngle(panOf(main, k + 1), panOf(main, k));
  return steps;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// A step re-spread for a lens whose focal length is 1 / t times the present one: the
// seam between two images stays on the same pixels of both.
double respread(double step, double t) { return 2 * std::atan(t * std::tan(step * 0.5 * kDegToRad)) / kDegToRad; }

// Sum of the other steps re-spread by t.
double spread(const std::vector<double>& steps, size_t absorbing, double t) {
  double sum = 0;
  for (size_t k = 0; k < steps.size(); ++k)
    if (k != absorbing) sum += respread(steps[k], t);
  return sum;
}

// The spread t for which the other steps and gamma make the full turn; 0 when none.
double closingSpread(const std::vector<double>& steps, size_t absorbing, double gamma) {
  const double target = 360.0 - gamma;
  double low = 1e-3, high = 1e3;
  if (spread(steps, absorbing, low) > target || spread(steps, absorbing, high) < target) return 0;
  for (int i = 0; i < 60; ++i) {
    const double mid = std::sqrt(low * high);
    (spread(steps, absorbing, mid) < target ? low : high) = mid;
  }
  return std::sqrt(low * high);
}

// The ring as the pass found it: the first image's pan, the steps and the radius, and
// every image node's angles and position to put back when no trial matched.
struct RingPlacement {
  float firstPan;
  std::vector<double> steps;
  float radius;
  std::vector<CVector> rotations, positions;
};

RingPlacement currentPlacement(CQXRmain& main) {
  RingPlacement p{panOf(main, 0), ringSteps(main), ringRadius(main), {}, {}};
  for (int32_t k = 0; k < main.imageCount(); ++k) {
    p.rotations.push_back(imageNode(main, k).baseRotation());
    p.positions.push_back(imageNode(main, k).basePosition());
  }
  return p;
}

void restore(CQXRmain& main, const RingPlacement& from) {
  for (int32_t k = 0; k < main.imageCount(); ++k) {
    NodeTransform& node = imageNode(main, k);
    node.SetBaseRotation(from.rotations[static_cast<size_t>(k)]);
    node.SetBasePosition(from.positions[static_cast<size_t>(k)]);
    node.SetState(1);
  }
}

// Puts every image at the steps re-spread by t, the absorbing step at gamma.
void place(CQXRmain& main, const RingPlacement& from, size_t absorbing, double gamma, double t) {
  const float radius = static_cast<float>(from.radius / t);
  double pan = from.firstPan;
  for (int32_t k = 0; k < main.imageCount(); ++k) {
    NodeTransform& node = imageNode(main, k);
    CVector angles = node.baseRotation();
    node.SetBaseRotation(CVector(angles.x, angles.y, static_cast<float>(pan)));
    placeOnRing(node, radius);
    const double step = from.steps[static_cast<size_t>(k)];
    pan -= static_cast<size_t>(k) == absorbing ? gamma : respread(step, t);
  }
}

// The tilts of a lap walk from image to image (each within a few degrees of the one
// before), so the absorbing seam may join two images whose tilts differ by the whole
// walk; no pan then matches that seam. The difference is spread evenly round the ring,
// starting after the absorbing seam, so that no seam keeps more of it than any other.
void levelAcross(CQXRmain& main, size_t absorbing) {
  const int32_t n = main.imageCount();
  const int32_t first = static_cast<int32_t>(absorbing) + 1;
  const float jump = tiltOf(main, first - 1) - tiltOf(main, first);
  const float radius = ringRadius(main);
  for (int32_t m = 0; m < n; ++m) {
    NodeTransform& node = imageNode(main, first + m);
    const CVector angles = node.baseRotation();
    const float share = jump * (static_cast<float>(m) / static_cast<float>(n - 1) - 0.5f);
    node.SetBaseRotation(CVector(angles.x - share, angles.y, angles.z));
    placeOnRing(node, radius);
  }
}

}  // namespace

int closeRing(CQXRmain& main) {
  const int32_t n = main.imageCount();
  if (!ringReady(main) || n < 3 || pano().singlePanorama || pano().spherical || !ringClosed(main)) return 0;
  const RingPlacement from = currentPlacement(main);
  const size_t absorbing =
      static_cast<size_t>(std::max_element(from.steps.begin(), from.steps.end()) - from.steps.begin());
  const double middle = median(from.steps);
  if (!(middle > 0) || !(from.steps[absorbing] > kAbsorbing * middle)) return 0;

  levelAcross(main, absorbing);
  int scores = 0;
  float bestScore = 0;
  double bestGamma = 0, bestSpread = 0;
  auto trial = [&](double gamma) {
    const double t = closingSpread(from.steps, absorbing, gamma);
    if (!(t > 0)) return;
    place(main, from, absorbing, gamma, t);
    const float score = pairScore(main, static_cast<int32_t>(absorbing), static_cast<int32_t>(absorbing) + 1);
    ++scores;
    if (score > bestScore) bestScore = score, bestGamma = gamma, bestSpread = t;
  };
  for (double gamma = kLowest * middle; gamma <= kHighest * middle; gamma += kCoarse) trial(gamma);
  if (bestScore > 0) {
    const double centre = bestGamma;
    for (double gamma = centre - kCoarse + kFine; gamma < centre + kCoarse - kFine / 2; gamma += kFine)
      if (std::fabs(gamma - centre) > kFine / 2) trial(gamma);
  }
  if (bestScore > 0) {
    place(main, from, absorbing, bestGamma, bestSpread);
    scaleCameraFov(static_cast<float>(1.0 / bestSpread));
  } else {
    restore(main, from);
  }
  return scores;
}
