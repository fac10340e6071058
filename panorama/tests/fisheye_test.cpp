// Fisheye and ring-lens remapping: target sizes, the cases left alone, and where the
// remapped pixels come from.
#include <gtest/gtest.h>

#include <cmath>

#include "filelib/image.h"
#include "panorama/fisheye.h"
#include "panorama/panoimage.h"
#include "panorama/panomodule.h"

namespace {

using Paint = uint32_t (*)(int32_t x, int32_t y, int32_t w, int32_t h);

CImage* painted(int32_t w, int32_t h, Paint paint) {
  CImage* image = new CImage;
  image->bytesPerPixel = 3, image->width = w, image->height = h;
  uint8_t* p = AllocateImageBuffer(image->PixelBytes());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = paint(x, y, w, h);
      uint8_t* q = p + (static_cast<size_t>(y) * w + x) * 3;
      q[0] = c >> 16, q[1] = (c >> 8) & 255, q[2] = c & 255;
    }
  image->AdoptBuffer(kOwnPixels, p);
  return image;
}

uint32_t grey(int32_t, int32_t, int32_t, int32_t) { return 0x808080; }

const uint8_t* at(const CImage& image, int32_t x, int32_t y) {
  return image.pixels + (static_cast<size_t>(y) * image.width + x) * 3;
}

struct Entry {
  PanoImage entry;
  Entry(int32_t w, int32_t h, int32_t radius, float fisheye, Paint paint = grey) {
    entry.image = painted(w, h, paint);
    entry.fisheyeRadius = radius;
    entry.fisheye = fisheye;
    entry.fisheyeX = w / 2;
    entry.fisheyeY = h / 2;
  }
  ~Entry() { entry.freeImages(); }
};

}  // namespace

struct LensSizeCase {
  const char* name;
  int32_t w, h, radius;
  float fisheye;
  bool second;
  int32_t width, height;
};

class FisheyeSize : public ::testing::TestWithParam<LensSizeCase> {};

TEST_P(FisheyeSize, SizeOnlySetsTheTargetAndTouchesNoPixels) {
  const LensSizeCase& c = GetParam();
  Entry e(c.w, c.h, c.radius, c.fisheye);
  if (c.second) e.entry.secondImage = painted(64, 64, grey);
  const uint8_t* before = e.entry.image->pixels;
  ASSERT_EQ(remapFisheye(e.entry, 0, 1), 1);
  const CImage& target = c.second ? *e.entry.secondImage : *e.entry.image;
  if (c.width) EXPECT_EQ(target.width, c.width);
  EXPECT_EQ(target.height, c.height);
  EXPECT_EQ(e.entry.image->pixels, before);
  EXPECT_EQ(e.entry.fisheyeRadius, c.radius);
}

INSTANTIATE_TEST_SUITE_P(
    Lenses, FisheyeSize,
    ::testing::Values(LensSizeCase{"annular", 1000, 1000, 400, 100, false, 1072, 408},
                      LensSizeCase{"fisheye", 800, 600, 300, 0, false, 600, 600},
                      LensSizeCase{"noradius", 3000, 2000, 0, 0, false, 1536, 1024},
                      LensSizeCase{"secondimage", 2000, 2000, 900, 100, true, 0, 512},
                      LensSizeCase{"tiny", 6, 6, 2, 0, false, 8, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fisheye, LeavesSphericalImagesAndEmptyRadiiAlone) {
  Entry sphere(400, 200, 100, 0);
  EXPECT_EQ(remapFisheye(sphere.entry, 0, 0), 0);
  EXPECT_EQ(sphere.entry.image->width, 400);
  Entry ring(300, 300, 100, 100);  // radius equal to the inner radius: no image
  const uint8_t* before = ring.entry.image->pixels;
  EXPECT_EQ(remapFisheye(ring.entry, 0, 0), 0);
  EXPECT_EQ(ring.entry.image->pixels, before);
  EXPECT_EQ(ring.entry.image->width, 300);
}

// Red within 40 pixels of the centre, green beyond.
uint32_t bullseye(int32_t x, int32_t y, int32_t w, int32_t h) {
  return std::hypot(x - w / 2, y - h / 2) < 40 ? 0xF00000 : 0x00F000;
}

TEST(Fisheye, CentreStaysInTheMiddleAndSamplesOutsideAreBlack) {
  Entry e(200, 200, 150, 0, bullseye);  // a radius beyond the picture
  ASSERT_EQ(remapFisheye(e.entry, 0, 0), 1);
  const CImage& t = *e.entry.image;
  ASSERT_EQ(t.width, 200);
  ASSERT_EQ(t.height, 200);
  EXPECT_GT(at(t, 100, 100)[0], 200);
  EXPECT_EQ(at(t, 100, 100)[0] & 1, 0);
  EXPECT_GT(at(t, 100, 40)[1], 200);  // between the bullseye and the rim
  // The left and right edges look 90 degrees off the axis: 150 pixels out, beyond the
  // 200-pixel source.
  for (int32_t y : {96, 100, 104}) {
    const uint8_t* p = at(t, 0, y);
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << y;
  }
}

// Left half red, right half blue, a green band at the top.
uint32_t halves(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (y < h / 5) return 0x00F000;
  return x < w / 2 ? 0xF00000 : 0x0000F0;
}

TEST(Fisheye, HalfTurnNegatesTheDirectionAndTurnsTheResult) {
  Entry straight(240, 240, 120, 0, halves);
  Entry turned(240, 240, 120, 0, halves);
  ASSERT_EQ(remapFisheye(straight.entry, 0, 0), 1);
  ASSERT_EQ(remapFisheye(turned.entry, 2, 0), 1);
  const CImage& a = *straight.entry.image;
  const CImage& b = *turned.entry.image;
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  // The negated direction mirrors the columns; the half turn then mirrors both ways:
  // together a mirror of the rows.
  int32_t same = 0, total = 0;
  for (int32_t y = 0; y < a.height; y += 3)
    for (int32_t x = 0; x < a.width; x += 3, ++total)
      if (std::abs(at(b, x, y)[0] - at(a, x, a.height - 1 - y)[0]) < 40 &&
          std::abs(at(b, x, y)[2] - at(a, x, a.height - 1 - y)[2]) < 40)
        ++same;
  EXPECT_GT(same, total * 95 / 100);
  EXPECT_LT(std::abs(at(a, 60, 120)[0] - at(a, 180, 120)[0]), 300);  // sanity: both drawn
}

TEST(Fisheye, RadiusFoundFromThePendingFlag) {
  pano().fisheye = 1;
  Entry e(160, 120, 0, 0, bullseye);
  e.entry.fisheyeX = e.entry.fisheyeY = 0;
  ASSERT_EQ(remapFisheye(e.entry, 0, 0), 1);
  pano().fisheye = 0;
  EXPECT_EQ(e.entry.fisheyeX, 80);
  EXPECT_EQ(e.entry.fisheyeY, 60);
  EXPECT_EQ(e.entry.fisheyeRadius, 100);  // half the diagonal
  EXPECT_GT(at(*e.entry.image, 80, 60)[0], 200);
}

// Each source pixel carries its own position (red = x, green = y), so every remapped
// pixel shows where in the source it was sampled. The exact lens mapping is worked out
// here for every pixel, independently of the 8-pixel grid and its 1/24 steps that the
// remap interpolates between; away from the rim the two agree within the sampling's
// spread, so a wrong grid or step shows at once.
uint32_t ownPosition(int32_t x, int32_t y, int32_t, int32_t) {
  return static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8;
}

TEST(Fisheye, EveryPixelComesFromWhereTheLensMappingPutsIt) {
  const int32_t side = 256, radius = 100;
  Entry e(side, side, radius, 0, ownPosition);
  ASSERT_EQ(remapFisheye(e.entry, 0, 0), 1);
  const CImage& t = *e.entry.image;
  ASSERT_EQ(t.width, 200);  // twice the radius
  ASSERT_EQ(t.height, 200);
  const double pi = 3.1415926;
  int32_t compared = 0, far = 0;
  double worst = 0;
  for (int32_t r = 0; r < t.height; ++r) {
    for (int32_t c = 0; c < t.width; ++c) {
      const double p = -pi * (c - t.width / 2) / t.height, tilt = -pi * (r - t.height / 2) / t.height;
      const double direction = std::atan2(std::cos(tilt) * std::sin(p), std::sin(tilt));
      const double out = std::acos(std::cos(tilt) * std::cos(p)) * radius * 0.6366197832271441;
      const double sx = side / 2 - std::sin(direction) * out, sy = side / 2 - std::cos(direction) * out;
      // The middle of the lens, where the mapping is nearly straight between grid points.
      if (std::hypot(sx - side / 2, sy - side / 2) > radius * 0.6) continue;
      const uint8_t* q = at(t, c, r);
      // Samples take the pixel a position falls in (half a pixel down on average) and
      // values lose their lowest bit twice (one more on average).
      const double error = std::hypot(q[0] - (sx - 1.5), q[1] - (sy - 1.5));
      worst = std::max(worst, error);
      ++compared;
      if (error > 2.2) ++far;
    }
  }
  EXPECT_GT(compared, 5000);
  EXPECT_EQ(far, 0) << "worst " << worst << " pixels off";
}

