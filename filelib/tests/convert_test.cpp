// CImage::Convert: every pair of pixel formats, the 16.16 fixed-point steps, mirroring
// and box averaging with its truncated means. Expected values are worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filelib/image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An image over its own vector (the record only points at it).
struct Source {
  Bytes pixels;
  Bytes palette;
  CImage image;
  Source(int width, int height, int bpp, Bytes bytes) : pixels(std::move(bytes)) {
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
    image.pixels = pixels.data();
  }
  void setPalette(Bytes colours) {
    palette = std::move(colours);
    palette.resize(kPaletteBytes);
    image.palette = palette.data();
  }
};

Bytes pixelsOf(const CImage& image) { return Bytes(image.pixels, image.pixels + image.PixelBytes()); }

Bytes twice(const Bytes& pixel) {
  Bytes out = pixel;
  out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}

// A 1 x 1 source converted into a 2 x 1 destination of each format, so that nothing
// is shared and every pixel goes through the per-pixel conversion. The colour
// (23, 39, 63) has low bits set, so 5-5-5 packing must drop them (2, 4, 7 -> 0x1C82),
// and its grey level 36.9 must truncate to 36.
TEST(ConvertFormats, EveryPairOfBytesPerPixel) {
  Bytes colour(3 * 5, 0);
  colour.insert(colour.end(), {23, 39, 63});  // palette entry 5
  struct Case {
    const char* name;
    int sourceBpp;
    Bytes sourcePixel;
    bool paletted;
    int targetBpp;
    int32_t flags;
    Bytes expected;  // one destination pixel
  } cases[] = {
      {"grey>1", 1, {69}, false, 1, 0, {69}},
      {"grey>2", 1, {69}, false, 2, 0, {0x08, 0x21}},
      {"grey>3", 1, {69}, false, 3, 0, {69, 69, 69}},
      {"grey>4", 1, {69}, false, 4, 0, {69, 69, 69, 0}},
      {"index>1", 1, {5}, true, 1, 0, {5}},
      {"index>2", 1, {5}, true, 2, 0, {0x82, 0x1C}},
      {"index>3", 1, {5}, true, 3, 0, {23, 39, 63}},
      {"index>4", 1, {5}, true, 4, 0, {23, 39, 63, 0}},
      {"index>4 swapped", 1, {5}, true, 4, kConvertSwapRB, {63, 39, 23, 0}},
      {"555>1", 2, {0x82, 0x1C}, false, 1, 0, {29}},  // expands to 16, 32, 56
      {"555>2", 2, {0x82, 0x1C}, false, 2, 0, {0x82, 0x1C}},
      {"555>3", 2, {0x82, 0x1C}, false, 3, 0, {16, 32, 56}},
      {"555>3 swapped", 2, {0x82, 0x1C}, false, 3, kConvertSwapRB, {56, 32, 16}},
      {"555>4", 2, {0x82, 0x1C}, false, 4, 0, {16, 32, 56, 0}},
      {"rgb>1", 3, {23, 39, 63}, false, 1, 0, {36}},
      {"rgb>2", 3, {23, 39, 63}, false, 2, 0, {0x82, 0x1C}},
      {"rgb>3", 3, {23, 39, 63}, false, 3, 0, {23, 39, 63}},
      {"rgb>4", 3, {23, 39, 63}, false, 4, 0, {23, 39, 63, 0}},
      {"rgba>1", 4, {23, 39, 63, 200}, false, 1, 0, {36}},
      {"rgba>2", 4, {23, 39, 63, 200}, false, 2, 0, {0x82, 0x1C}},
      {"rgba>3", 4, {23, 39, 63, 200}, false, 3, 0, {23, 39, 63}},
      {"rgba>3 swapped", 4, {23, 39, 63, 200}, false, 3, kConvertSwapRB, {63, 39, 23}},
      {"rgba>4", 4, {23, 39, 63, 200}, false, 4, 0, {23, 39, 63, 200}},
  };
  for (const Case& c : cases) {
    Source source(1, 1, c.sourceBpp, c.sourcePixel);
    if (c.paletted) source.setPalette(colour);
    CImage out;
    out.width = 2;
    out.bytesPerPixel = c.targetBpp;
    ASSERT_EQ(out.Convert(source.image, c.flags), 1) << c.name;
    EXPECT_EQ(out.height, 1) << c.name;
    EXPECT_EQ(pixelsOf(out), twice(c.expected)) << c.name;
    if (c.targetBpp == 1 && c.paletted) {
      ASSERT_NE(out.palette, nullptr) << c.name;
      EXPECT_NE(out.palette, source.image.palette) << c.name << ": a copy of the palette";
      EXPECT_EQ(Bytes(out.palette, out.palette + kPaletteBytes), source.palette) << c.name;
    } else {
      EXPECT_EQ(out.palette, nullptr) << c.name;
    }
  }
}

TEST(ConvertFormats, OnlyAPalettedDestinationKeepsAPalette) {
  Source source(1, 1, 3, {1, 2, 3});
  Bytes callers(kPaletteBytes, 9);
  CImage rgb;
  rgb.width = 2;
  rgb.bytesPerPixel = 3;
  rgb.palette = callers.data();
  ASSERT_EQ(rgb.Convert(source.image, 0), 1);
  EXPECT_EQ(rgb.palette, nullptr);
  EXPECT_EQ(callers[0], 9) << "the caller's palette is dropped, not freed or written";
  CImage grey;
  grey.width = 2;
  grey.bytesPerPixel = 1;
  grey.palette = callers.data();
  ASSERT_EQ(grey.Convert(source.image, 0), 1);
  EXPECT_EQ(grey.palette, callers.data()) << "a paletted destination keeps the palette it has";
}

// 4 -> 6 columns: the step 4 x 65536 / 6 = 43690.67 truncates to 43690, so column 3
// lands at 131070 >> 16 = 1 where exact arithmetic would give 2.
TEST(ConvertSampling, StepsAreTruncatedSixteenSixteen) {
  Bytes values;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) values.push_back(static_cast<uint8_t>(10 * y + x));
  Source source(4, 4, 1, values);
  CImage wide;
  wide.width = 6;
  wide.height = 6;
  ASSERT_EQ(wide.Convert(source.image, 0), 1);
  const Bytes columns = {0, 0, 1, 1, 2, 3};
  const Bytes rows = {0, 0, 1, 1, 2, 3};
  for (int y = 0; y < 6; ++y) {
    Bytes expected;
    for (uint8_t x : columns) expected.push_back(static_cast<uint8_t>(10 * rows[static_cast<size_t>(y)] + x));
    EXPECT_EQ(Bytes(wide.pixels + 6 * y, wide.pixels + 6 * y + 6), expected) << "row " << y;
  }
  // Mirrored: rows start at 5 x 43690 = 218450 (row 3) and go down by the step.
  CImage mirrored;
  mirrored.width = 6;
  mirrored.height = 6;
  ASSERT_EQ(mirrored.Convert(source.image, kConvertMirror), 1);
  const Bytes mirroredRows = {3, 2, 1, 1, 0, 0};
  for (int y = 0; y < 6; ++y) EXPECT_EQ(mirrored.pixels[6 * y], 10 * mirroredRows[static_cast<size_t>(y)]) << y;
}

// 5 x 3 -> 2 x 1: column boundaries 0, 2, 4 (5 clamped), row boundaries 0, 2 (3
// clamped); both ends belong to the box, so column 2 counts in both pixels.
Bytes boxSource(int bpp, uint8_t (*channel)(int value, int c)) {
  Bytes pixels(5 * 3 * static_cast<size_t>(bpp));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      int value = x == 0 && y == 0 ? 13 : x == 2 && y == 1 ? 100 : x == 4 && y == 2 ? 70 : 0;
      for (int c = 0; c < bpp; ++c) pixels[static_cast<size_t>((y * 5 + x) * bpp + c)] = channel(value, c);
    }
  return pixels;
}

TEST(ConvertBoxAverage, MeansOverInclusiveBoxesAreTruncated) {
  Source grey(5, 3, 1, boxSource(1, [](int v, int) { return static_cast<uint8_t>(v); }));
  CImage small;
  small.width = 2;
  small.height = 1;
  ASSERT_EQ(small.Convert(grey.image, kConvertBoxAverage), 1);
  EXPECT_EQ(pixelsOf(small), (Bytes{12, 18})) << "113 / 9 and 170 / 9, truncated";

  // Four channels: R = v, G = 255 - v, B = 7, A = v / 2 (6, 50, 35).
  Source rgba(5, 3, 4, boxSource(4, [](int v, int c) {
                return static_cast<uint8_t>(c == 0 ? v : c == 1 ? 255 - v : c == 2 ? 7 : v / 2);
              }));
  CImage smallRgba;
  smallRgba.width = 2;
  smallRgba.height = 1;
  ASSERT_EQ(smallRgba.Convert(rgba.image, kConvertBoxAverage), 1);
  EXPECT_EQ(pixelsOf(smallRgba), (Bytes{12, 242, 7, 6, 18, 236, 7, 9}));

  // Into another format: converted at the source size first (alpha 0 from RGB).
  Source rgb(5, 3, 3, boxSource(3, [](int v, int c) { return static_cast<uint8_t>(c == 0 ? v : 0); }));
  CImage toRgba;
  toRgba.width = 2;
  toRgba.height = 1;
  toRgba.bytesPerPixel = 4;
  ASSERT_EQ(toRgba.Convert(rgb.image, kConvertBoxAverage | kConvertSwapRB), 1);
  EXPECT_EQ(pixelsOf(toRgba), (Bytes{0, 0, 12, 0, 0, 0, 18, 0})) << "red and blue exchanged, then averaged";
}

TEST(ConvertBoxAverage, TallBoxesDoNotOverflow) {
  // One box of 2 x 600 white pixels: far more than a 16-bit column sum holds.
  Source white(2, 600, 1, Bytes(1200, 255));
  CImage dot;
  dot.width = dot.height = 1;
  ASSERT_EQ(dot.Convert(white.image, kConvertBoxAverage), 1);
  EXPECT_EQ(dot.pixels[0], 255);
  // Rows 0..256 make a box of 257 rows, the most the narrow sums take: 257 x 255 = 65535.
  Source edge(2, 512, 3, Bytes(2 * 512 * 3, 255));
  CImage half;
  half.width = 1;
  half.height = 2;
  ASSERT_EQ(half.Convert(edge.image, kConvertBoxAverage), 1);
  EXPECT_EQ(pixelsOf(half), Bytes(6, 255));
}

// Box averaging is off unless the destination is smaller in both directions, is not
// 5-5-5, and the source is not a paletted image with its palette: nearest sampling
// then picks columns 0 and 2 of a 4-wide source.
TEST(ConvertBoxAverage, OffWhereItDoesNotApply) {
  Bytes values;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) values.push_back(static_cast<uint8_t>(40 * x + 10 * y));
  Source grey(4, 2, 1, values);
  CImage sameHeight;
  sameHeight.width = 2;
  sameHeight.height = 2;
  ASSERT_EQ(sameHeight.Convert(grey.image, kConvertBoxAverage), 1);
  EXPECT_EQ(pixelsOf(sameHeight), (Bytes{0, 80, 10, 90}));

  Source indexed(4, 2, 1, values);
  indexed.setPalette(Bytes(kPaletteBytes, 0));
  CImage indices;
  indices.width = 2;
  indices.height = 1;
  ASSERT_EQ(indices.Convert(indexed.image, kConvertBoxAverage), 1);
  EXPECT_EQ(pixelsOf(indices), (Bytes{0, 80})) << "indices are never averaged";

  Bytes rgb;
  for (uint8_t v : values) rgb.insert(rgb.end(), {v, v, v});
  Source colour(4, 2, 3, rgb);
  CImage packed;
  packed.width = 2;
  packed.height = 1;
  packed.bytesPerPixel = 2;
  ASSERT_EQ(packed.Convert(colour.image, kConvertBoxAverage), 1);
  // Pixels (0, 0) = 0 and (2, 0) = 80 (10 in each 5-bit field: 0x294A).
  EXPECT_EQ(pixelsOf(packed), (Bytes{0, 0, 0x4A, 0x29}));
}

}  // namespace
