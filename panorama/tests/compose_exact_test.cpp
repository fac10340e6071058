// The drawing of the panorama, pinned to the byte. The strip drawing and the tone pass
// are tuned for speed again and again; every such change must leave each output byte as
// it was, so the whole composed image is hashed for every way of drawing it: bilinear
// sampling and box means of every size, feathered and open ends, straight and slanted
// seams, the vertical correction of flat outputs, seam colour correction, and the tone
// pass on and off. The hashes were taken from the straightforward drawing; a changed hash
// means a changed picture.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "filelib/image.h"
#include "panorama/compose.h"
#include "panorama/compose_strip.h"
#include "panorama/tests/compose_fixture.h"
#include "platform/parallel/workers.h"

namespace {

// FNV-1a over the size and every byte.
uint64_t hashImage(int32_t width, int32_t height, const uint8_t* pixels) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (int32_t v : {width, height})
    for (int shift = 0; shift < 32; shift += 8) add(static_cast<uint8_t>(v >> shift));
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  for (size_t i = 0; i < bytes; ++i) add(pixels[i]);
  return h;
}

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
  return text;
}

// The settings one composition runs under.
struct Settings {
  const char* name;
  int32_t saveFormat;  // not 0: flat output with vertical correction
  int32_t savePanel;
  int32_t outputHeight;
  int32_t imageScale;
  int32_t tone;  // autoBlend and autoContrast
  uint64_t hash;
};

uint64_t composeWith(RingFixture& ring, const Settings& s) {
  PanoSettings& p = panoSettings();
  p = PanoSettings();
  p.saveFormat = s.saveFormat;
  p.savePanel = s.savePanel;
  p.outputHeight = s.outputHeight;
  p.imageScale = s.imageScale;
  p.autoBlend = p.autoContrast = s.tone;
  ComposeResult result;
  EXPECT_EQ(composePanorama(ring.main, result), 0);
  const CImage& out = ring.main.work;
  return hashImage(out.width, out.height, out.pixels);
}

// Every texture of the ring darker or brighter by image, so that each seam's colour
// correction has work to do.
void unevenExposures(RingFixture& ring, const std::vector<float>& factors) {
  CMtl* m = ring.table.SlotRecords<CMtl>(kSlotMaterials);
  for (size_t i = 0; i < ring.main.images.size(); ++i) {
    uint8_t* p = ring.table.Block(m[i].pixels());
    const size_t bytes = static_cast<size_t>(m[i].width()) * m[i].height() * 3;
    const float f = factors[i % factors.size()];
    for (size_t j = 0; j < bytes; ++j) p[j] = static_cast<uint8_t>(std::min(255.0f, p[j] * f));
  }
}

void expectHashes(RingFixture& ring, const std::vector<Settings>& cases) {
  for (const Settings& s : cases) {
    const uint64_t h = composeWith(ring, s);
    EXPECT_EQ(hex(h), hex(s.hash)) << s.name;
  }
}

// Full resolution samples bilinearly about 1:1; the viewer's size (315 rows of 1200)
// takes box means of about 4 x 4; 600 rows take the 2 x 2 means; flat formats add the
// vertical correction.
const std::vector<Settings> kBenchCases = {
    {"full_tone", 0, 0, 4000, 100, 1, 0x5773a474043f9546},
    {"full_plain", 0, 0, 4000, 100, 0, 0x247abf22c86d057c},
    {"viewer_tone", 0, 1, 250, 75, 1, 0xd62c1c480471b1bb},
    {"viewer_plain", 0, 1, 250, 75, 0, 0xe3c7691a100884e3},
    {"half_plain", 0, 0, 300, 100, 0, 0x8b5ade7c47691d51},
    {"third_plain", 0, 0, 200, 100, 0, 0x51b0b07b05e1fa9b},
    {"flat_full_tone", 3, 0, 250, 100, 1, 0x64f1b84a38c052b0},
    {"flat_full_plain", 3, 0, 250, 100, 0, 0x867b22cb7d63b466},
    {"flat_small_plain", 2, 0, 250, 75, 0, 0x94adcb32ecbc75fa},
    {"movie_plain", 1, 0, 300, 100, 0, 0x9310f3b6df022efb},
};

const std::vector<Settings> kUnevenBenchCases = {
    {"uneven_full_tone", 0, 0, 4000, 100, 1, 0x082e9fd7283c4f0b},
    {"uneven_full_plain", 0, 0, 4000, 100, 0, 0x8b9f5d48339a3cca},
    {"uneven_half_plain", 0, 0, 300, 100, 0, 0x1c84d44c85a31d29},
    {"uneven_flat_full_plain", 3, 0, 250, 100, 0, 0x27cc0d721ebf876c},
};

}  // namespace

TEST(ComposeExact, TheBenchmarkRingComposesToThePinnedImages) {
  RingFixture ring(BenchRing::images(), BenchRing::radius(), BenchRing::paint);
  expectHashes(ring, kBenchCases);
  unevenExposures(ring, {1.0f, 0.8f, 1.15f});
  expectHashes(ring, kUnevenBenchCases);
}

// The strips are drawn in bands of rows on as many threads as the process may use: the
// pinned images come out on one thread, on a few (bands of unequal work) and on more
// threads than there are bands.
TEST(ComposeExact, EveryThreadCountDrawsThePinnedImages) {
  // Full size with the tone pass, box means, and the vertical correction.
  const std::vector<Settings> cases = {kBenchCases[0], kBenchCases[3], kBenchCases[6]};
  RingFixture ring(BenchRing::images(), BenchRing::radius(), BenchRing::paint);
  for (int threads : {1, 3, 12}) {
    SCOPED_TRACE(threads);
    lv::setWorkerThreadsForTest(threads);
    expectHashes(ring, cases);
  }
  lv::setWorkerThreadsForTest(0);
}

// Small rings whose images are tilted and turned unevenly: seams slant across the
// output, so the strips' columns change from row to row; an open ring has unfeathered
// ends.
struct RingCase {
  const char* name;
  int32_t count;
  float step;
  bool closed;
  std::vector<Settings> settings;
};

TEST(ComposeExact, UnevenRingsComposeToThePinnedImages) {
  const std::vector<RingCase> rings = {
      {"closed",
       9,
       40,
       true,
       {{"closed_full", 0, 0, 4000, 100, 0, 0xc6c113228af8e402},
        {"closed_full_tone", 0, 0, 4000, 100, 1, 0xbb2318ad86a77931},
        {"closed_half", 0, 0, 60, 100, 0, 0x351dc9e46e0d3f17},
        {"closed_small", 0, 0, 40, 100, 0, 0x8fa8c3d50e300ad9},
        {"closed_flat", 3, 0, 250, 100, 0, 0x3cf316212f4ae648},
        {"closed_flat_small", 2, 0, 90, 75, 1, 0x1fdf49075e2bdf7f}}},
      {"open",
       4,
       32,
       false,
       {{"open_full", 0, 0, 4000, 100, 0, 0x694f71e8800522aa},
        {"open_full_tone", 0, 0, 4000, 100, 1, 0xdb70fdc79fa67979},
        {"open_small", 0, 0, 40, 100, 1, 0x089a76b73229cdfc},
        {"open_flat", 3, 0, 250, 100, 0, 0x07a60fb946401e41}}},
  };
  for (const RingCase& r : rings) {
    std::vector<RingImage> images;
    for (int32_t i = 0; i < r.count; ++i) {
      const float jitter = static_cast<float>((i * 7) % 5 - 2);
      images.push_back({-r.step * i + jitter * 0.8f, jitter * 1.5f, 320, 240});
    }
    // Each image spans 50 degrees.
    RingFixture ring(images, static_cast<float>(320 / std::tan(25 * kDegToRad)), BenchRing::paint);
    unevenExposures(ring, {1.0f, 0.85f, 1.2f, 0.95f});
    expectHashes(ring, r.settings);
  }
}

namespace {

// One strip drawn on its own, onto an output that already holds other pixels (the
// feathered columns add to them): seams given in the output and in the source, with
// their own top and bottom ends.
struct StripExactCase {
  const char* name;
  int32_t outWidth, outHeight, sourceWidth, sourceHeight;
  float seamTop[2], seamBottom[2];
  SourcePoint leftTop, leftBottom, rightTop, rightBottom;
  int32_t leftFeather, rightFeather;
  float leftCorrection, rightCorrection;
  float verticalF8;
  uint64_t hash;
};

uint64_t drawStrip(const StripExactCase& t) {
  uint32_t seed = 2463534242u;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    return static_cast<uint8_t>(seed >> 7);
  };
  std::vector<uint8_t> source(static_cast<size_t>(t.sourceWidth) * t.sourceHeight * 3);
  for (uint8_t& v : source) v = next();
  std::vector<uint8_t> out(static_cast<size_t>(t.outWidth) * t.outHeight * 3);
  for (uint8_t& v : out) v = next() & 127;
  StripJob job;
  job.output = out.data();
  job.outputWidth = t.outWidth, job.outputHeight = t.outHeight;
  job.source = source.data();
  job.sourceWidth = t.sourceWidth, job.sourceHeight = t.sourceHeight;
  job.leftFeather = t.leftFeather, job.rightFeather = t.rightFeather;
  const float spread[3] = {1.0f, -0.5f, 0.25f};
  for (int ch = 0; ch < 3; ++ch) {
    job.leftCorrection[ch] = t.leftCorrection * spread[ch];
    job.rightCorrection[ch] = t.rightCorrection * spread[ch];
  }
  job.seamTop = t.seamTop, job.seamBottom = t.seamBottom;
  job.index = 0;
  job.seams = {t.leftTop, t.leftBottom, t.rightTop, t.rightBottom};
  job.verticalF8 = t.verticalF8;
  renderImageStrip(job);
  return hashImage(t.outWidth, t.outHeight, out.data());
}

}  // namespace

TEST(ComposeExact, StripsOfEveryKindDrawThePinnedPixels) {
  const std::vector<StripExactCase> cases = {
      // About 1:1, seams straight, feathered both sides.
      {"straight", 300, 120, 160, 130, {40.3f, 180.7f}, {40.3f, 180.7f}, {10.2f, 3}, {10.2f, 127}, {150.1f, 3}, {150.1f, 127}, 10, 10, 12.5f, -30.25f, 0, 0x81370c5adb9ebf3b},
      // Enlarged: steps of 0.
      {"enlarged", 300, 200, 80, 60, {20.5f, 260.5f}, {20.5f, 260.5f}, {5, 2}, {5, 58}, {70, 2}, {70, 58}, 10, 10, -8.0f, 9.0f, 0, 0xafaec89ea7f76f9d},
      // Shrunk by 2, 3 and 7.
      {"shrunk2", 200, 60, 200, 130, {10.25f, 85.75f}, {10.25f, 85.75f}, {20, 4}, {20, 126}, {170, 4}, {170, 126}, 10, 10, 40, -40, 0, 0xe3919ec27d1e435a},
      {"shrunk3", 200, 40, 300, 130, {10.25f, 85.75f}, {10.25f, 85.75f}, {20, 4}, {20, 126}, {250, 4}, {250, 126}, 10, 0, -3, 3, 0, 0x1201eae82eef4017},
      {"shrunk7", 100, 20, 500, 150, {10.25f, 70.75f}, {10.25f, 70.75f}, {40, 2}, {40, 148}, {460, 2}, {460, 148}, 0, 10, 0, 0, 0, 0x6fd23fa74cf47fb2},
      // Slanted seams, in the output and in the source; the strip runs past the output's
      // right edge and wraps to its start.
      {"slanted", 250, 150, 220, 170, {150.6f, 255.2f}, {120.1f, 290.9f}, {15.5f, 0}, {30.5f, 170}, {200.25f, 10}, {180.75f, 160}, 10, 10, 100.0f, -120.0f, 0, 0xc89d48a40c3adf65},
      // Starting left of column 0, so it wraps the other way; unfeathered.
      {"wrapsleft", 250, 150, 220, 170, {-20.4f, 120.2f}, {-10.6f, 130.9f}, {0, 0}, {0, 170}, {220, 0}, {220, 170}, 0, 0, 300.0f, -300.0f, 0, 0x1b5a64060a8e3dc3},
      // Vertical correction, about 1:1 and shrunk.
      {"upright", 300, 150, 200, 160, {30.3f, 250.6f}, {30.3f, 250.6f}, {5, 3}, {5, 157}, {195, 3}, {195, 157}, 10, 10, 6, -6, 8 * 260.0f, 0xdac1a7579e98529b},
      {"upright_small", 120, 60, 200, 160, {10.3f, 100.6f}, {10.3f, 100.6f}, {5, 3}, {5, 157}, {195, 3}, {195, 157}, 10, 10, 6, -6, 8 * 200.0f, 0x022c51a7dde133ce},
      // Source points beyond the texture: clamped two pixels inside.
      {"beyond", 200, 100, 100, 80, {10, 190}, {10, 190}, {-30, -20}, {-30, 100}, {130, -20}, {130, 100}, 10, 10, 0, 0, 0, 0x2b140cfd5c87207d},
  };
  for (const StripExactCase& t : cases) EXPECT_EQ(hex(drawStrip(t)), hex(t.hash)) << t.name;
}
