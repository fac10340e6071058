// Composition of synthetic rings: the world is grey with narrow red stripes at known
// azimuths, painted into every image through its own geometry, so the stripes must come
// out where the angles say, whatever the seams and strips in between.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "filelib/image.h"
#include "panorama/compose.h"
#include "panorama/compose_internal.h"
#include "panorama/compose_strip.h"
#include "panorama/tests/compose_fixture.h"

namespace {

constexpr int32_t kFailed = static_cast<int32_t>(0xf0000004);
const std::vector<double> kStripes = {-20, -75, -160, -250, -330};

double azimuthGap(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

Rgb stripes(double azimuth, double) {
  for (double s : kStripes)
    if (azimuthGap(azimuth, s) < 1.5) return {255, 0, 0};
  return {100, 100, 100};
}

const uint8_t* pixel(const CImage& image, int32_t x, int32_t y) {
  return image.pixels + (static_cast<size_t>(y) * image.width + x) * 3;
}

// Centres of the red runs along the middle row.
std::vector<double> redColumns(const CImage& image) {
  std::vector<double> centres;
  const int32_t y = image.height / 2;
  int32_t start = -1;
  for (int32_t x = 0; x <= image.width; ++x) {
    const bool red = x < image.width && pixel(image, x, y)[0] > 170 && pixel(image, x, y)[1] < 90;
    if (red && start < 0) start = x;
    if (!red && start >= 0) {
      centres.push_back((start + x - 1) / 2.0);
      start = -1;
    }
  }
  return centres;
}

void quietTone() {
  panoSettings().autoBlend = 0;
  panoSettings().autoContrast = 0;
}

// Radius giving each 64-pixel-wide image a half angle of 30 degrees.
const float kRadius = static_cast<float>(64 / std::tan(30 * kDegToRad));

}  // namespace

struct StripeCase {
  const char* name;
  int32_t saveFormat;
};

class ClosedRing : public ::testing::TestWithParam<StripeCase> {};

TEST_P(ClosedRing, StripesLandAtTheirAnglesAndTheRingWraps) {
  RingFixture ring(RingFixture::ring(8, 45), kRadius, stripes);
  quietTone();
  panoSettings().saveFormat = GetParam().saveFormat;
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  EXPECT_EQ(result.geometry.cycled, 1);
  EXPECT_FLOAT_EQ(pano().coveredAngle, 360.0f);
  EXPECT_NEAR(result.geometry.leftPan, 22.5f, 1e-3);
  const CImage& out = ring.main.work;
  ASSERT_EQ(out.width, result.width);
  ASSERT_GT(out.width, 100);
  const std::vector<double> found = redColumns(out);
  ASSERT_EQ(found.size(), kStripes.size());
  for (size_t i = 0; i < kStripes.size(); ++i) {
    const double expected = (result.geometry.leftPan - kStripes[i]) / 360.0 * out.width;
    EXPECT_NEAR(found[i], expected, out.width * 2.0 / 360.0) << "stripe at " << kStripes[i];
  }
  // Column 0 is the closing seam: the last image's fade wraps onto image 0's, so the
  // grey there is whole, not half.
  for (int32_t x : {0, 1, out.width - 1}) EXPECT_NEAR(pixel(out, x, out.height / 2)[1], 100, 6) << "column " << x;
  // Strips of equal images are equally wide.
  for (size_t k = 0; k + 1 < result.geometry.seamTop.size(); ++k)
    EXPECT_NEAR(result.geometry.seamTop[k + 1] - result.geometry.seamTop[k], out.width / 8.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ClosedRing,
                         ::testing::Values(StripeCase{"viewer", 0}, StripeCase{"jpeg", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Compose, OpenRingEndsAreNeitherFadedNorWrapped) {
  RingFixture ring(RingFixture::ring(3, 40), kRadius, stripes);
  quietTone();
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  EXPECT_EQ(result.geometry.cycled, 0);
  // Half angles of both ends plus two steps.
  EXPECT_NEAR(pano().coveredAngle, 30 + 40 + 40 + 30, 0.01);
  const CImage& out = ring.main.work;
  for (int32_t x : {0, out.width - 1}) EXPECT_NEAR(pixel(out, x, out.height / 2)[1], 100, 3) << "column " << x;
  const std::vector<double> found = redColumns(out);
  ASSERT_EQ(found.size(), 2u);  // -20 and -75 lie within 30 .. -110
  EXPECT_NEAR(result.geometry.leftPan, 30.0f, 1e-3);
  for (size_t i = 0; i < 2; ++i) {
    const double expected = (result.geometry.leftPan - kStripes[i]) / pano().coveredAngle * out.width;
    EXPECT_NEAR(found[i], expected, out.width * 3.0 / 140.0);
  }
}

struct SizeCase {
  const char* name;
  int32_t saveFormat, savePanel, outputHeight, imageScale;
  int32_t height;  // expected, -1: only the movie multiples are checked
};

class OutputSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(OutputSize, FollowsTheSettingsAndNeverExceedsTheSources) {
  const SizeCase& c = GetParam();
  const float radius = static_cast<float>(640 / std::tan(30 * kDegToRad));
  RingFixture ring(RingFixture::ring(8, 45, 640, 480), radius, [](double, double) { return Rgb{90, 90, 90}; });
  quietTone();
  PanoSettings& s = panoSettings();
  s.saveFormat = c.saveFormat, s.savePanel = c.savePanel, s.outputHeight = c.outputHeight, s.imageScale = c.imageScale;
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  // Eight plane strips of 2 R tan(22.5) local units, two units per pixel; band 480 pixels.
  const double lx = 8 * radius * std::tan(22.5 * kDegToRad), lv = 480;
  if (c.saveFormat == 1) {
    EXPECT_EQ(result.width % 96, 0);
    EXPECT_EQ(result.height % 16, 0);
    EXPECT_LE(result.width, lx);
  } else {
    EXPECT_EQ(result.height, c.height);
    EXPECT_NEAR(result.width, std::min(lx, c.height * lx / lv), 1.0);
  }
  EXPECT_EQ(ring.main.work.width, result.width);
  EXPECT_EQ(ring.main.work.height, result.height);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, OutputSize,
    ::testing::Values(SizeCase{"panel", 0, 1, 250, 75, 315},              // 210 x 75% x zoom 2
                      SizeCase{"capped", 0, 0, 900, 75, 480},             // the band's own height
                      SizeCase{"movie", 1, 0, 250, 75, -1},               // multiples of 96 and 16
                      SizeCase{"scriptpage", 2, 0, 250, 75, 275},         // 1.1 x OutputHeight
                      SizeCase{"plainpage", 3, 0, 250, 50, 240},          // ImageScale % of the tallest
                      // Requests far beyond the sources (even beyond an int) give the sources' size.
                      SizeCase{"hugescale", 0, 0, 250, 0x7fffffff, 480},
                      SizeCase{"hugeheight", 2, 0, 0x7fffffff, 75, 480},
                      SizeCase{"hugeplain", 3, 0, 250, 0x7fffffff, 480}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoPixelsCase {
  const char* name;
  int32_t saveFormat, outputHeight, imageScale, maximumZoom, width, height;
};

class NoPixels : public ::testing::TestWithParam<NoPixelsCase> {};

// Settings or sources that leave the panorama no pixels fail with a message; they must
// not save a 1 x 1 image as a success.
TEST_P(NoPixels, FailsInsteadOfAOnePixelPanorama) {
  const NoPixelsCase& c = GetParam();
  RingFixture ring(RingFixture::ring(8, 45, c.width, c.height), static_cast<float>(c.width / std::tan(30 * kDegToRad)),
                   stripes);
  quietTone();
  PanoSettings& s = panoSettings();
  s.saveFormat = c.saveFormat, s.outputHeight = c.outputHeight, s.imageScale = c.imageScale;
  s.maximumZoom = c.maximumZoom;
  ComposeResult result;
  EXPECT_EQ(composePanorama(ring.main, result), kFailed);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NoPixels,
    ::testing::Values(NoPixelsCase{"zeroscale", 0, 250, 0, 100, 64, 48},
                      NoPixelsCase{"zeroplainscale", 3, 250, 0, 100, 64, 48},
                      NoPixelsCase{"negativeheight", 2, -1, 75, 100, 64, 48},
                      NoPixelsCase{"zoomzero", 0, 250, 75, -100, 64, 48},
                      NoPixelsCase{"tinymovie", 1, 250, 75, 100, 8, 6}),  // under 96 pixels wide
    [](const auto& info) { return std::string(info.param.name); });

TEST(Compose, PrintModeOneGivesTheFinalSizeInBlack) {
  RingFixture ring(RingFixture::ring(8, 45), kRadius, stripes);
  ComposeResult result;
  result.printMode = 1;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  const CImage& out = ring.main.work;
  ASSERT_GT(out.width * out.height, 0);
  for (uint64_t i = 0; i < out.PixelBytes(); ++i) ASSERT_EQ(out.pixels[i], 0);
}

struct BrokenCase {
  const char* name;
  std::vector<RingImage> images;
};

class BrokenRing : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRing, FailsWithAMessageInsteadOfAnEmptyPanorama) {
  RingFixture ring(GetParam().images, kRadius, stripes);
  ComposeResult result;
  EXPECT_EQ(composePanorama(ring.main, result), kFailed);
  for (float x : result.geometry.seamTop) EXPECT_TRUE(std::isfinite(x));
}

INSTANTIATE_TEST_SUITE_P(
    Geometry, BrokenRing,
    ::testing::Values(BrokenCase{"parallel", {{0, 0, 64, 48}, {0, 0, 64, 48}, {-40, 0, 64, 48}}},
                      BrokenCase{"noband", {{0, 0, 64, 48}, {-40, 70, 64, 48}, {-80, 0, 64, 48}}},
                      BrokenCase{"nanpan", {{0, 0, 64, 48}, {NAN, 0, 64, 48}, {-80, 0, 64, 48}}},
                      BrokenCase{"nantilt", {{0, 0, 64, 48}, {-40, NAN, 64, 48}, {-80, 0, 64, 48}}},
                      BrokenCase{"infinitepan", {{0, 0, 64, 48}, {-40, 0, 64, 48}, {INFINITY, 0, 64, 48}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Compose, ColourCorrectionMeetsAtTheSeamMean) {
  // Each image sees the world darker by 20 levels per image: the seams between them
  // are corrected half-way from each side.
  std::vector<RingImage> images = RingFixture::ring(3, 40);
  RingFixture ring(images, kRadius, [](double, double) { return Rgb{120, 120, 120}; });
  quietTone();
  CMtl* m = ring.table.SlotRecords<CMtl>(kSlotMaterials);
  for (int i = 0; i < 3; ++i) {
    uint8_t* p = ring.table.Block(m[i].pixels());
    for (int j = 0; j < 64 * 48 * 3; ++j) p[j] = static_cast<uint8_t>(120 - 20 * i);
  }
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  const CImage& out = ring.main.work;
  const int32_t y = out.height / 2;
  const int32_t seam = static_cast<int32_t>(result.geometry.seamTop[1]);
  EXPECT_NEAR(pixel(out, seam, y)[0], 110, 3);     // mean of 120 and 100 at the seam
  EXPECT_NEAR(pixel(out, 1, y)[0], 120, 1);        // open end: uncorrected
  EXPECT_NEAR(pixel(out, out.width - 2, y)[0], 80, 1);
}

TEST(Compose, HotspotsArePlacedBySegmentAndWrappedIntoTheTurn) {
  RingFixture ring(RingFixture::ring(8, 45), kRadius, stripes);
  quietTone();
  PanoLink onStripe, straddling, broken;
  onStripe.area[0] = -160, onStripe.area[1] = 0, onStripe.area[2] = 10, onStripe.area[3] = 10;
  straddling.area[0] = 32.5f, straddling.area[2] = 4, straddling.area[3] = 4;  // 10 degrees left of the edge
  broken.area[0] = std::nanf(""), broken.area[2] = 1e30f, broken.area[3] = 5;
  ring.main.links = {onStripe, straddling, broken};
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  const int32_t w = result.width;
  EXPECT_NEAR(ring.main.links[0].rect[0], (22.5 + 160) / 360.0 * w, w * 2.0 / 360.0);
  EXPECT_NEAR(ring.main.links[0].rect[2], 2 * std::tan(5 * kDegToRad) * w / (2 * M_PI), 1.0);
  EXPECT_EQ(ring.main.links[0].rect[1], 0);
  EXPECT_NEAR(ring.main.links[1].rect[0], 350 / 360.0 * w, w * 2.0 / 360.0);
  for (int32_t v : ring.main.links[2].rect) EXPECT_EQ(v, 0);
}

// On a spherical panorama a hotspot's column and row come straight from its angles: the
// pan from the left edge over 360 degrees of width, the tilt over 180 degrees of height
// (factors 0.0027777778 and 0.0055555557, a hair above 1/360 and 1/180, so whole
// multiples land on their pixel and not one short of it).
TEST(Compose, SphericalHotspotsTakeTheirPixelsFromTheirAngles) {
  ComposeResult result;
  result.width = 3600;
  result.height = 1800;
  result.angles = {0.0f};
  result.geometry.leftPan = 10.0f;
  struct Row {
    float pan, tilt;
    int32_t column, row;
  } rows[] = {{100, 45, 900, 450}, {10, -30, 0, -300}, {190, 90, 1800, 900}, {11, 0.1f, 10, 1}};
  PanoLinkList links(std::size(rows));
  for (size_t i = 0; i < links.size(); ++i) {
    links[i].area[0] = rows[i].pan, links[i].area[1] = rows[i].tilt, links[i].area[2] = 10, links[i].area[3] = 10;
  }
  placeLinks(links, result, 0.0f, 360.0f, 1);
  for (size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].rect[0], rows[i].column) << rows[i].pan;
    EXPECT_EQ(links[i].rect[1], rows[i].row) << rows[i].tilt;
  }
}

TEST(Compose, WrittenJpegPassesAnIndependentReader) {
  RingFixture ring(RingFixture::ring(8, 45), kRadius, stripes);
  quietTone();
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  const char* tmp = std::getenv("LV_TEST_TMP");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/compose_ring.jpg";
  ring.main.work.quality = 95;
  ASSERT_EQ(ring.main.work.Save(path), 1);
  const double x = (result.geometry.leftPan - kStripes[2]) / 360.0 * result.width;
  char script[1024];
  std::snprintf(script, sizeof script,
                "/usr/bin/python3 -c \"from PIL import Image; im=Image.open('%s'); assert im.format=='JPEG'; "
                "assert im.size==(%d,%d), im.size; im=im.convert('RGB'); y=im.size[1]//2; "
                "reds=[x for x in range(im.size[0]) if im.getpixel((x,y))[0]>170 and im.getpixel((x,y))[1]<90]; "
                "assert any(abs(x-%f)<3 for x in reds), reds\"",
                path.c_str(), result.width, result.height, x);
  EXPECT_EQ(std::system(script), 0);
}

// renderImageStrip on a gradient (red = 2 x column, green = row): where every output
// pixel samples from, and what bilinear mixing, box means and the colour correction give.
struct StripCase {
  const char* name;
  int32_t outWidth, outHeight;
  float shift;  // source columns the seams are moved right by (a little, so that no
                // position lies on a pixel border where single precision could truncate
                // either way)
  float correction;  // added to all channels at both seams
  int32_t (*red)(int32_t c);
  int32_t (*green)(int32_t i);
};

class StripSampling : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripSampling, EveryPixelComesFromWhereTheSeamsSay) {
  const StripCase& t = GetParam();
  const int32_t w = 100, h = 80;
  std::vector<uint8_t> source(w * h * 3);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      uint8_t* p = &source[(r * w + c) * 3];
      p[0] = static_cast<uint8_t>(2 * c), p[1] = static_cast<uint8_t>(r), p[2] = 50;
    }
  std::vector<uint8_t> out(t.outWidth * t.outHeight * 3, 0);
  const float seams[2] = {0, static_cast<float>(t.outWidth)};
  StripJob job;
  job.output = out.data();
  job.outputWidth = t.outWidth, job.outputHeight = t.outHeight;
  job.source = source.data();
  job.sourceWidth = w, job.sourceHeight = h;
  job.leftFeather = job.rightFeather = 0;
  for (int ch = 0; ch < 3; ++ch) job.leftCorrection[ch] = job.rightCorrection[ch] = t.correction;
  job.seamTop = job.seamBottom = seams;
  job.seams.leftTop = {t.shift, 0}, job.seams.leftBottom = {t.shift, static_cast<float>(h)};
  job.seams.rightTop = {w + t.shift, 0}, job.seams.rightBottom = {w + t.shift, static_cast<float>(h)};
  renderImageStrip(job);
  auto limit = [](int32_t v) { return std::min(255, std::max(0, v)); };
  const int32_t extra = static_cast<int32_t>(std::floor(t.correction));
  for (int32_t i = 4; i < t.outHeight - 4; ++i)
    for (int32_t c = 4; c < t.outWidth - 4; ++c) {
      const uint8_t* p = &out[(i * t.outWidth + c) * 3];
      // A level of slack for the rounding of the mixes; a sample one source pixel off is
      // two levels or more away.
      ASSERT_NEAR(p[0], limit(t.red(c) + extra), 1) << "column " << c << " row " << i;
      ASSERT_NEAR(p[1], limit(t.green(i) + extra), 1) << "column " << c << " row " << i;
      ASSERT_EQ(p[2], limit(50 + extra)) << "column " << c << " row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StripSampling,
    ::testing::Values(
        StripCase{"onetoone", 100, 80, 0.01f, 0, [](int32_t c) { return 2 * c; }, [](int32_t i) { return i; }},
        StripCase{"halfpixel", 100, 80, 0.51f, 0, [](int32_t c) { return 2 * c + 1; }, [](int32_t i) { return i; }},
        StripCase{"halved", 50, 40, 0.01f, 0, [](int32_t c) { return 4 * c + 1; }, [](int32_t i) { return 2 * i; }},
        StripCase{"corrected", 100, 80, 0.01f, 70.6f, [](int32_t c) { return 2 * c; }, [](int32_t i) { return i; }},
        StripCase{"darkened", 50, 40, 0.01f, -20.4f, [](int32_t c) { return 4 * c + 1; }, [](int32_t i) { return 2 * i; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Compose, ASinglePanoramaIsResampledWholeIntoTheOutput) {
  RingFixture ring(RingFixture::ring(8, 45), kRadius, stripes);
  quietTone();
  CImage* single = new CImage;
  single->bytesPerPixel = 3, single->width = 800, single->height = 100;
  uint8_t* p = AllocateImageBuffer(single->PixelBytes());
  for (int32_t i = 0; i < 800 * 100; ++i) {
    const bool left = i % 800 < 400;
    p[3 * i] = left ? 200 : 10, p[3 * i + 1] = 30, p[3 * i + 2] = left ? 10 : 220;
  }
  single->AdoptBuffer(kOwnPixels, p);
  pano().singlePanorama = single;
  ComposeResult result;
  ASSERT_EQ(composePanorama(ring.main, result), 0);
  const CImage& out = ring.main.work;
  ASSERT_EQ(out.width, result.width);
  ASSERT_EQ(out.height, result.height);
  const int32_t y = out.height / 2;
  EXPECT_EQ(pixel(out, out.width / 4, y)[0], 200);  // no seam correction, no stripes
  EXPECT_EQ(pixel(out, out.width / 4, y)[2], 10);
  EXPECT_EQ(pixel(out, 3 * out.width / 4, y)[2], 220);
  freeSinglePanorama();
}

TEST(Compose, SeamMeanColourAveragesTheBandAlongTheLine) {
  const int32_t w = 120, h = 50;
  std::vector<uint8_t> pixels(w * h * 3);
  uint32_t seed = 12345;
  for (uint8_t& v : pixels) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  for (int32_t band : {3, 20, 70}) {
    const float sc = 30.5f, sr = -3, ec = 60.2f, er = 49;
    float mean[3];
    seamMeanColour(pixels.data(), w, h, sc, sr, ec, er, band, mean);
    // The same by the rule, one pixel at a time.
    const int32_t steps = static_cast<int32_t>((std::fabs(ec - sc) + std::fabs(er - sr)) * 2);
    double sum[3] = {0, 0, 0};
    int64_t count = 0;
    for (int32_t j = 0; j < steps; ++j) {
      const float f = static_cast<float>(j) / static_cast<float>(steps);
      const int32_t column = static_cast<int32_t>(sc * (1 - f) + ec * f), row = static_cast<int32_t>(sr * (1 - f) + er * f);
      for (int32_t x = column - band; x < column + band; ++x) {
        if (row < 0 || row >= h || x < 0 || x >= w) continue;
        for (int ch = 0; ch < 3; ++ch) sum[ch] += pixels[(row * w + x) * 3 + ch];
        ++count;
      }
    }
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(mean[ch], sum[ch] / count, 1e-3) << "band " << band;
  }
  float none[3] = {1, 1, 1};
  seamMeanColour(pixels.data(), w, h, 10, -40, 10, -20, 5, none);  // above the image
  EXPECT_EQ(none[0] + none[1] + none[2], 0.0f);
}
