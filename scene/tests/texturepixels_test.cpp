// Pixel helpers of the texture code: palettes, RGB from every pixel format, quarter turns.
#include <gtest/gtest.h>

#include "filelib/image.h"
#include "scene/texturepixels.h"

namespace {

TEST(TexturePixels, EightBitWithoutPaletteReadsAsGrey) {
  uint8_t px[3] = {0, 77, 255};
  CImage image;
  image.width = 3;
  image.height = 1;
  image.bytesPerPixel = 1;
  image.pixels = px;
  const std::vector<uint8_t> palette = paletteOf(image);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(palette[3 * i] == i && palette[3 * i + 1] == i && palette[3 * i + 2] == i);
  EXPECT_EQ(rgbPixels(image), (std::vector<uint8_t>{0, 0, 0, 77, 77, 77, 255, 255, 255}));
  image.pixels = nullptr;
}

TEST(TexturePixels, FiveFiveFiveAndRGBAExpandToRGB) {
  // 5-5-5 with red in bits 0-4: red 31, green 1, blue 16.
  const uint16_t v = 31 | 1 << 5 | 16 << 10;
  uint8_t px[2] = {uint8_t(v & 0xFF), uint8_t(v >> 8)};
  CImage image;
  image.width = image.height = 1;
  image.bytesPerPixel = 2;
  image.pixels = px;
  EXPECT_EQ(rgbPixels(image), (std::vector<uint8_t>{248, 8, 128}));
  uint8_t rgba[4] = {1, 2, 3, 4};
  image.bytesPerPixel = 4;
  image.pixels = rgba;
  EXPECT_EQ(rgbPixels(image), (std::vector<uint8_t>{1, 2, 3}));
  image.pixels = nullptr;
}

TEST(TexturePixels, QuarterTurns) {
  // 3 wide, 2 high:  a b c / d e f
  const std::vector<uint8_t> p = {'a', 'b', 'c', 'd', 'e', 'f'};
  const struct {
    int turns;
    const char* expected;
  } cases[] = {{0, "abcdef"}, {1, "daebfc"}, {2, "fedcba"}, {3, "cfbead"}, {4, "abcdef"}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> out = turnPixels(p, 3, 2, 1, c.turns);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.turns;
  }
}
}  // namespace
