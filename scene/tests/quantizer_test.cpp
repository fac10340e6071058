// ColorQuantizer, MapToPalette and the nearest-sample resizers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "scene/quantizer.h"
#include "scene/resize.h"

namespace {
#include "quantizer_expected.inc"

// Builds interleaved RGB bytes and runs them through palette building, palette lookup and
// nearest-sample resizing, comparing each output with values worked out by hand or listed in the
// included tables. A quantizer test fills a palette with BuildPalette first, and where it reads
// Map(), it does so afterwards, with a cell number from Key(). The pixel count passed along must
// match the buffer: two colours repeated 50 times are 100 pixels, or 300 bytes.
std::vector<uint8_t> pixels(std::initializer_list<std::array<uint8_t, 3>> colours, int repeat) {
  std::vector<uint8_t> out;
  for (int r = 0; r < repeat; ++r)
    for (const auto& c : colours) out.insert(out.end(), c.begin(), c.end());
  return out;
}

TEST(Quantizer, TwoColoursGiveTwoEntries) {
  const auto rgb = pixels({{255, 0, 0}, {0, 0, 255}}, 50);
  ColorQuantizer q;
  uint8_t palette[768];
  ASSERT_EQ(q.BuildPalette(255, rgb.data(), 100, palette, true), 2);
  // The order of the entries is left open, so they are compared as a set.
  std::set<std::array<int, 3>> entries = {{palette[0], palette[1], palette[2]}, {palette[3], palette[4], palette[5]}};
  EXPECT_EQ(entries, (std::set<std::array<int, 3>>{{255, 0, 0}, {0, 0, 255}}));
  // The palette starts uninitialized, so zeros from byte 6 on show that BuildPalette clears the
  // entries it does not use.
  for (int i = 6; i < 768; ++i) EXPECT_EQ(palette[i], 0);
}

// With a count of zero the pixel pointer may be null, as it must not be read.
TEST(Quantizer, NoPixelsGiveNoEntries) {
  ColorQuantizer q;
  uint8_t palette[768];
  EXPECT_EQ(q.BuildPalette(256, nullptr, 0, palette, false), 0);
}

TEST(Quantizer, EntriesAreBoxMeansAndTheMapFollowsThem) {
  // Two clusters of two close colours each; two boxes must separate the clusters.
  const auto rgb = pixels({{8, 8, 8}, {16, 16, 16}, {200, 40, 40}, {216, 56, 40}}, 10);
  // The boxes are the same in both mapping modes, and these clusters lie so far apart that both
  // modes must map them alike.
  for (bool boxMapping : {true, false}) {
    ColorQuantizer q;
    uint8_t palette[768];
    ASSERT_EQ(q.BuildPalette(2, rgb.data(), 40, palette, boxMapping), 2);
    // Colours are reduced to 5 bits a channel: 8 becomes 1 and 16 becomes 2, so the two dark
    // colours are different cells that must share one entry.
    const uint8_t darkIndex = q.Map()[ColorQuantizer::Key(8, 8, 8)];
    EXPECT_EQ(q.Map()[ColorQuantizer::Key(16, 16, 16)], darkIndex);
    const uint8_t redIndex = q.Map()[ColorQuantizer::Key(200, 40, 40)];
    EXPECT_NE(redIndex, darkIndex);
    EXPECT_EQ(q.Map()[ColorQuantizer::Key(216, 56, 40)], redIndex);
    // Means in 5-bit units: dark (1 + 2) / 2 = 1.5 -> 12.3 -> 12; red r (25 + 27) / 2 = 26 -> 214,
    // g (5 + 7) / 2 = 6 -> 49, b 5 -> 41.
    EXPECT_EQ(palette[3 * darkIndex], 12);
    // Scaling 26 by 255 / 31 gives 213.87, so 214 needs rounding to nearest; cutting off the
    // fraction would give 213.
    EXPECT_EQ(palette[3 * redIndex], 214);
    EXPECT_EQ(palette[3 * redIndex + 1], 49);
    EXPECT_EQ(palette[3 * redIndex + 2], 41);
  }
}

// 32 x 16 x 8 steps give 4096 colours. Each step is a multiple of 8, so they stay distinct at 5
// bits a channel and exceed both limits.
TEST(Quantizer, ManyColoursStayWithinTheLimit) {
  std::vector<uint8_t> rgb;
  for (int r = 0; r < 256; r += 8)
    for (int g = 0; g < 256; g += 16)
      for (int b = 0; b < 256; b += 32) rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
  ColorQuantizer q;
  uint8_t palette[768];
  // A request for 256 colours yields 255 entries, while the smaller limit below is reached
  // exactly.
  EXPECT_EQ(q.BuildPalette(256, rgb.data(), uint32_t(rgb.size() / 3), palette, false), 255);
  EXPECT_EQ(q.BuildPalette(16, rgb.data(), uint32_t(rgb.size() / 3), palette, true), 16);
}

TEST(Quantizer, MatchesAnIndependentReferenceOnClusteredColours) {
  // Palettes and 5-5-5 maps computed by quantizer_expected.py from the algorithm's
  // description: which box splits, where it is cut, which channel wins.
  const uint32_t count = sizeof kQuantizerPixels / 3;
  for (const QuantizerCase& c : kQuantizerCases) {
    ColorQuantizer q;
    uint8_t palette[768];
    // Fatal on a mismatch, since the palette comparison takes its length from the expected entry
    // count.
    ASSERT_EQ(q.BuildPalette(c.colours, kQuantizerPixels, count, palette, c.boxMapping), c.entries) << c.colours;
    EXPECT_EQ(std::vector<int>(palette, palette + 3 * c.entries), c.palette)
        << c.colours << " colours, box mapping " << c.boxMapping;
    // Checks just the cells listed for the case.
    for (const auto& [key, index] : c.map) EXPECT_EQ(q.Map()[key], index) << "cell " << key << ", " << c.colours;
  }
}

TEST(MapToPaletteTest, NearestEntryAndTiesToTheLater) {
  uint8_t palette[768] = {};
  const uint8_t entries[][3] = {{0, 0, 0}, {100, 100, 100}, {200, 0, 0}, {100, 100, 100}};
  std::memcpy(palette, entries, sizeof entries);
  // Entries 4 to 255 are all white, so the last pixel meets a 252-way tie that entry 255 must win.
  for (int e = 4; e < 256; ++e) palette[3 * e] = palette[3 * e + 1] = palette[3 * e + 2] = 255;
  const uint8_t rgb[] = {10, 10, 10, 90, 100, 110, 190, 10, 0, 250, 250, 250};
  uint8_t out[4];
  MapToPalette(out, rgb, 4, palette);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 3);  // entries 1 and 3 are equal: the later wins
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(out[3], 255);
}

TEST(Resize, FourRowsToEightRepeatRowZeroThreeTimes) {
  const uint8_t source[4 * 2] = {0, 1, 10, 11, 20, 21, 30, 31};
  uint8_t out[8 * 4];
  ResizeIndexed(out, source, 4, 8, 2, 4);
  // Output row r reads source row (r - 1) * 4 / 8, and row 0 reads row 0, which gives 0, 0, 0, 1,
  // 1, 2, 2, 3. Columns have no such lag: c * 2 / 4 gives 0, 0, 1, 1.
  const uint8_t expected[8 * 4] = {0,  0,  1,  1,  0,  0,  1,  1,  0,  0,  1,  1,  10, 10, 11, 11,
                                   10, 10, 11, 11, 20, 20, 21, 21, 20, 20, 21, 21, 30, 30, 31, 31};
  EXPECT_EQ(std::vector<uint8_t>(out, out + 32), std::vector<uint8_t>(expected, expected + 32));
}

TEST(Resize, ShrinkRGBAndCopyEqualSizes) {
  uint8_t source[4 * 8 * 3];
  for (int i = 0; i < 4 * 8 * 3; ++i) source[i] = uint8_t(i);
  uint8_t out[2 * 4 * 3];
  ResizeRGB(out, source, 2, 4, 4, 8);
  // The same row rule with (r - 1) * 8 / 4: source rows 6 and 7 are never reached.
  const int rows[4] = {0, 0, 2, 4}, columns[2] = {0, 2};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out[(r * 2 + c) * 3 + k], source[(rows[r] * 4 + columns[c]) * 3 + k]);
  uint8_t same[4 * 8 * 3];
  // Equal sizes must be a straight copy; the row rule would repeat row 0 and lose the last row.
  ResizeRGB(same, source, 4, 8, 4, 8);
  EXPECT_EQ(std::memcmp(same, source, sizeof same), 0);
}
}  // namespace
