// The geometry of a new scene: the ring of a set, the strips of a whole panorama, and
// the measures of the ring the scene holds.
#include <algorithm>
#include <cmath>

#include "panorama/commands.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/scenebuilder.h"
#include "scene/dsktbl.h"
#include "scene/vecmath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToRadians = kPi / 180.0;
constexpr double kToDegrees = 180.0 / kPi;

// The base position and rotation of an image's node in the attached scene; false
// without a transform for it.
bool imageTransform(const PanoImage& image, CVector& position, CVector& rotation) {
  CDskTbl* table = sceneTable();
  if (!table) return false;
  NodeTransform* transforms = table->SlotRecords<NodeTransform>(kSlotTransforms);
  if (!transforms || image.node < 0 || static_cast<uint32_t>(image.node) >= table->SlotCount(kSlotTransforms))
    return false;
  position = transforms[image.node].basePosition();
  rotation = transforms[image.node].baseRotation();
  return true;
}

float panOf(const PanoImage& image) {
  CVector position, rotation;
  return imageTransform(image, position, rotation) ? rotation.z : image.pan;
}

matrix extraOf(const PanoImage& image) {
  CDskTbl* table = sceneTable();
  NodeTransform* transforms = table ? table->SlotRecords<NodeTransform>(kSlotTransforms) : nullptr;
  if (!transforms || image.node < 0 || static_cast<uint32_t>(image.node) >= table->SlotCount(kSlotTransforms))
    return matrix::Identity();
  return transforms[image.node].extra();
}

float cross2d(const CVector& a, const CVector& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

camera* currentCamera(CDskTbl* table) {
  if (!table || !table->SlotPresent(kSlotCameras)) return nullptr;
  uint16_t index = table->viewState().currentCamera();
  if (index >= table->SlotCount(kSlotCameras)) index = 0;
  camera* cameras = table->SlotRecords<camera>(kSlotCameras);
  return cameras ? &cameras[index] : nullptr;
}

RingLayout ringLayout(int32_t n, float width, float height) {
  double angle = kLensFieldOfView;
  if (width < height && height > 0) angle = width / height * kLensFieldOfView;
  double k = 1.1;
  if (n > 0 && n * angle / kRingTestFactor >= 360.0) {
    angle = 360.0 / n;
    k = std::min(13.0 / n, 1.0);
  }
  RingLayout layout;
  layout.step = static_cast<float>(angle);
  layout.focal = static_cast<float>(width * k / std::tan((angle / 0.8) / 2 * kToRadians));
  return layout;
}

bool stripLayout(float width, float height, StripLayout& out) {
  if (width < 1 || height < 1) return false;
  double panorama = width * 100.0 / height;
  if (panorama / 0.8 >= 210) panorama = 360;
  const int32_t segments = static_cast<int32_t>(panorama / 2.0);
  if (segments < 1) return false;
  const int32_t segment = static_cast<int32_t>(width / segments);
  int32_t texture = segment >= 1 ? 1 << (static_cast<int32_t>(std::floor(std::log2(segment))) + 1) : 0;
  texture = std::max(texture, kMinStripTexture);
  int32_t count = std::clamp(static_cast<int32_t>(width / static_cast<float>(texture - 2)), 1, kMaxStrips);
  const int32_t strip = static_cast<int32_t>(width / count);
  if (strip < 1) return false;
  int32_t rest = static_cast<int32_t>(width - static_cast<float>(strip) * static_cast<float>(count - 1));
  while (rest > 2 * strip) {
    rest -= strip;
    ++count;
  }
  const double half = panorama / 2 * kToRadians;
  double focal = width / half;
  for (int i = 0; i < 10; ++i) {
    double covered = std::atan(rest / focal) + (count - 1) * std::atan(strip / focal);
    if (covered == half) break;
    focal = focal * covered / half;
  }
  out.count = count;
  out.width = strip;
  out.lastWidth = rest;
  out.focal = static_cast<float>(focal);
  out.angle = static_cast<float>(2 * std::atan(strip / focal) * kToDegrees);
  out.panorama = static_cast<float>(panorama);
  return true;
}

void sortByPan(PanoImageList& list) {
  const size_t n = list.size();
  if (n < 2) return;
  size_t first = 0;
  for (size_t pass = 0; pass + 1 < n; ++pass) {
    bool exchanged = false;
    for (size_t i = 0; i + 1 < n - pass; ++i) {
      if (list[i].pan > list[i + 1].pan) {
        std::swap(list[i], list[i + 1]);
        if (first == i) first = i + 1;
        else if (first == i + 1) first = i;
        exchanged = true;
      }
    }
    if (!exchanged) break;
  }
  std::rotate(list.begin(), list.begin() + static_cast<long>(first), list.end());
}

float panRange(CQXRmain& main) {
  if (main.images.empty()) return 0;
  CVector position, rotation;
  float radius = 0;
  if (imageTransform(main.images[0], position, rotation)) radius = position.Length();
  auto halfAngle = [&](const PanoImage& image) -> double {
    if (pano().spherical) return 90.0;
    if (radius <= 0) return 0.0;
    return std::atan(image.width / radius) * kToDegrees;
  };
  double range = halfAngle(main.images.front());
  float previous = panOf(main.images.front());
  for (size_t i = 1; i < main.images.size(); ++i) {
    float pan = NearestAngle(panOf(main.images[i]), previous);
    range += previous - pan;  // the ring runs toward falling pan angles
    previous = pan;
  }
  range += halfAngle(main.images.back());
  return static_cast<float>(std::min(range, 360.0));
}

namespace {

// An image's vertical edge in the view from above: the middle of its two corners at
// local x = side, through the node's extra matrix.
CVector edgePoint(const PanoImage& image, const matrix& extra, float side) {
  const float w = side * static_cast<float>(image.width), h = static_cast<float>(image.height);
  CVector top = extra.TransformPoint(CVector(w, 0, h)), bottom = extra.TransformPoint(CVector(w, 0, -h));
  return CVector((top.x + bottom.x) * 0.5f, (top.y + bottom.y) * 0.5f, 0);
}

// The angle from a to b about the ring's centre, counter-clockwise seen from above
// (toward rising pan), in -180 .. 180 degrees.
double turnFrom(const CVector& a, const CVector& b) {
  return std::atan2(cross2d(a, b), a.x * b.x + a.y * b.y) * kToDegrees;
}

}  // namespace

// Three ways to see that the images close the ring, from the first and the last image's
// corners (through their extra matrices): the last image's right edge has come round
// past the first image's left edge; the last image faces back toward the first (its
// edge direction crossed with the first's points up) with no more than one image's
// width missing; or the images' pans cover the full turn.
//
// Each of the first two tests, taken alone, also holds for rings that are plainly open:
// two or three images side by side put the last image's right edge on the far side of
// the first's left edge within a half turn, and five images a lens apart face back
// toward the first with a gap wider than an image still open. So the first test asks
// that the last image has come round (its centre lies beyond the first's toward rising
// pan), and the second that the gap left would fit one more image.
int ringClosed(CQXRmain& main) {
  if (main.imageCount() < 2) return 0;
  if (pano().spherical) return 1;
  const PanoImage& first = main.images.front();
  const PanoImage& last = main.images.back();
  const matrix firstExtra = extraOf(first), lastExtra = extraOf(last);
  const CVector firstLeft = edgePoint(first, firstExtra, -1), firstRight = edgePoint(first, firstExtra, 1);
  const CVector lastLeft = edgePoint(last, lastExtra, -1), lastRight = edgePoint(last, lastExtra, 1);
  const CVector firstCentre = firstExtra.TransformPoint(CVector(0, 0, 0));
  const CVector lastCentre = lastExtra.TransformPoint(CVector(0, 0, 0));

  const bool comeRound = cross2d(firstCentre, lastCentre) > 0;
  if (comeRound && cross2d(lastRight, firstLeft) > 0) return 1;

  const CVector firstDirection = firstRight - firstLeft, lastDirection = lastRight - lastLeft;
  if (cross2d(firstDirection, lastDirection) > 0) {
    const double gap = turnFrom(firstLeft, lastRight);
    const double lastWidth = turnFrom(lastRight, lastLeft);
    if (gap < lastWidth) return 1;
  }
  return panRange(main) >= 360.0f ? 1 : 0;
}
