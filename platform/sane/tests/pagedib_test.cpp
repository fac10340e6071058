// Pages made into packed bitmaps: header, colour table, bottom-up padded rows, and the
// conversions of each SANE form.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/handles.h"
#include "platform/sane/globalmemory.h"
#include "platform/sane/pagedib.h"

using namespace lv::sane;

namespace {

// Builds a page as if it had been read. The row length comes from the data, so height must not be
// 0 and the rows must be equally long: 6 bytes at height 2 give 3 a line.
ScannedPage page(SANE_Frame format, int width, int height, int depth, std::vector<uint8_t> pixels) {
  ScannedPage p;
  p.hasParameters = true;
  p.format = format;
  p.width = width;
  p.height = height;
  p.depth = depth;
  p.bytesPerLine = static_cast<int32_t>(pixels.size() / static_cast<size_t>(height));
  p.pixels = std::move(pixels);
  return p;
}

std::vector<uint16_t> host16(std::initializer_list<uint16_t> v) { return v; }

// Copies the samples in the machine's own byte order, so 0x12ff becomes ff 12 on a little-endian
// one.
std::vector<uint8_t> bytesOf(const std::vector<uint16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

struct Dib {
  BitmapInfoHeader header{};
  std::vector<uint8_t> table;
  std::vector<uint8_t> pixels;
  size_t size = 0;
};

// Copies the block's parts and frees it, so a test needs no clean-up and the handle is stale
// afterwards. The block must be a valid one.
Dib readDib(uint32_t block) {
  Dib d;
  const auto* bytes = static_cast<const uint8_t*>(lv::globalLock(block));
  d.size = lv::globalSize(block);
  std::memcpy(&d.header, bytes, sizeof d.header);
  // Four bytes per colour: 1024 for 8 bits, 8 for 1 bit, none for 24 bits. The pixels start after
  // the 40-byte header and this table.
  size_t tableBytes = d.header.biBitCount <= 8 ? (size_t{1} << d.header.biBitCount) * 4 : 0;
  d.table.assign(bytes + 40, bytes + 40 + tableBytes);
  d.pixels.assign(bytes + 40 + tableBytes, bytes + d.size);
  lv::globalFree(block);
  return d;
}

struct DibCase {
  const char* name;
  ScannedPage page;
  int bitCount;
  uint32_t sizeImage;
  std::vector<uint8_t> pixels;  // as the bitmap stores them: bottom row first, padded
};

TEST(PageDib, EachFormBecomesItsBitmap) {
  const std::vector<DibCase> cases = {
      // 3 x 2 grey: rows padded to 4 bytes, bottom row first.
      {"grey8", page(SANE_FRAME_GRAY, 3, 2, 8, {1, 2, 3, 4, 5, 6}), 8, 8, {4, 5, 6, 0, 1, 2, 3, 0}},
      // 16-bit samples keep their high byte.
      {"grey16", page(SANE_FRAME_GRAY, 2, 1, 16, bytesOf(host16({0x12ff, 0xab01}))), 8, 4, {0x12, 0xab, 0, 0}},
      // Line art: the bits as SANE sends them, rows padded to 32 bits.
      {"lineart", page(SANE_FRAME_GRAY, 9, 2, 1, {0x80, 0x80, 0x01, 0x00}), 1, 8, {0x01, 0x00, 0, 0, 0x80, 0x80, 0, 0}},
      // Colour: red and blue exchanged.
      {"rgb8", page(SANE_FRAME_RGB, 1, 2, 8, {10, 20, 30, 40, 50, 60}), 24, 8, {60, 50, 40, 0, 30, 20, 10, 0}},
      {"rgb16", page(SANE_FRAME_RGB, 1, 1, 16, bytesOf(host16({0x1000, 0x2000, 0x3000}))), 24, 4, {0x30, 0x20, 0x10, 0}},
  };
  for (const DibCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t block = makePageDib(c.page, 300);
    ASSERT_NE(block, 0u);
    Dib d = readDib(block);
    EXPECT_EQ(d.header.biSize, 40u);
    EXPECT_EQ(d.header.biWidth, c.page.width);
    EXPECT_EQ(d.header.biHeight, c.page.height);  // positive: bottom-up
    EXPECT_EQ(d.header.biPlanes, 1);
    EXPECT_EQ(d.header.biBitCount, c.bitCount);
    EXPECT_EQ(d.header.biCompression, 0u);
    // Padding counts: 9 pixels of line art take 2 bytes, padded to 4, so two rows make 8.
    EXPECT_EQ(d.header.biSizeImage, c.sizeImage);
    // 300 / 0.0254 is 11811.02, rounded to a whole number.
    EXPECT_EQ(d.header.biXPelsPerMeter, 11811);  // 300 dpi
    EXPECT_EQ(d.pixels, c.pixels);
  }
}

// A grey entry i holds i in blue, green and red, so a sample is its own table index. Line art has
// two entries, whose order decides which bit value is black.
TEST(PageDib, ColourTablesKeepSanesMeaning) {
  Dib grey = readDib(makePageDib(page(SANE_FRAME_GRAY, 1, 1, 8, {0}), 100));
  ASSERT_EQ(grey.table.size(), 1024u);
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(grey.table[i * 4], i);
    EXPECT_EQ(grey.table[i * 4 + 1], i);
    EXPECT_EQ(grey.table[i * 4 + 2], i);
  }
  Dib art = readDib(makePageDib(page(SANE_FRAME_GRAY, 1, 1, 1, {0}), 100));
  // Entry 0 white, entry 1 black: a set bit (SANE's black) shows black.
  EXPECT_EQ(art.table, (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
}

TEST(PageDib, PagesNoBitmapCanHoldAreRefused) {
  uint32_t before = lvHandleCount();
  ScannedPage colourArt = page(SANE_FRAME_RGB, 8, 1, 1, {0xff, 0xff, 0xff});
  EXPECT_EQ(makePageDib(colourArt, 100), 0u);
  ScannedPage huge = page(SANE_FRAME_RGB, 1, 1, 8, {1, 2, 3});
  // Set after page() has built a tiny page, so no such buffer is needed. In 32 bits the size 70000
  // * 3 * 70000 would wrap to 1815098112 and look possible.
  huge.width = 70000;
  huge.height = 70000;  // 14.7 GB of pixels: past the limit, computed without overflow
  EXPECT_EQ(makePageDib(huge, 100), 0u);
  ScannedPage shortPixels = page(SANE_FRAME_GRAY, 4, 2, 8, {1, 2, 3, 4, 5, 6, 7, 8});
  // Cut only after page() has derived 4 bytes a line from the full 8, so the page claims two rows
  // but holds 5 bytes.
  shortPixels.pixels.resize(5);
  EXPECT_EQ(makePageDib(shortPixels, 100), 0u);
  // A refused page must not leave a block behind.
  EXPECT_EQ(lvHandleCount(), before);
}

TEST(PageDib, ImageInformationDescribesTheBitmap) {
  // The 16-bit page has 10 bytes a line, 70 in all, but 8 bits are expected because the
  // information describes the converted bitmap. The resolution is 16.16 fixed point: 150.5 is 150
  // and half of 65536, 0x8000.
  TW_IMAGEINFO grey = pageImageInfo(page(SANE_FRAME_GRAY, 5, 7, 16, std::vector<uint8_t>(70)), 150.5);
  // The unary plus passes a value, as the macro would otherwise bind a reference to the field.
  EXPECT_EQ(+grey.ImageWidth, 5);
  EXPECT_EQ(+grey.ImageLength, 7);
  EXPECT_EQ(grey.XResolution.Whole, 150);
  EXPECT_EQ(grey.XResolution.Frac, 0x8000);
  EXPECT_EQ(grey.SamplesPerPixel, 1);
  EXPECT_EQ(grey.BitsPerPixel, 8);
  EXPECT_EQ(grey.PixelType, TWPT_GRAY);
  TW_IMAGEINFO colour = pageImageInfo(page(SANE_FRAME_RGB, 1, 1, 8, {1, 2, 3}), 300);
  EXPECT_EQ(colour.SamplesPerPixel, 3);
  EXPECT_EQ(colour.BitsPerPixel, 24);
  EXPECT_EQ(colour.PixelType, TWPT_RGB);
  TW_IMAGEINFO art = pageImageInfo(page(SANE_FRAME_GRAY, 8, 1, 1, {0}), 300);
  EXPECT_EQ(art.BitsPerPixel, 1);
  EXPECT_EQ(art.PixelType, TWPT_BW);
}

TEST(GlobalMemory, BlocksAreZeroedSizedAndFreed) {
  uint32_t before = lvHandleCount();
  uint32_t block = lv::globalAlloc(6);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(lv::globalSize(block), 6u);
  const auto* bytes = static_cast<const uint8_t*>(lv::globalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], 0);
  lv::globalFree(block);
  EXPECT_EQ(lv::globalLock(block), nullptr);
  EXPECT_EQ(lv::globalSize(block), 0u);
  lv::globalFree(block);  // a stale handle is harmless
  // A handle of another kind is no block.
  int other = 0;
  // Handles carry a kind, and the block functions must respect it: locking this one gives null,
  // and globalFree leaves it registered, so it still resolves until released under its own kind.
  uint32_t foreign = lvHandleCreate(&other, LV_HANDLE_TEST);
  EXPECT_EQ(lv::globalLock(foreign), nullptr);
  lv::globalFree(foreign);
  EXPECT_EQ(lvHandleResolve(foreign, LV_HANDLE_TEST), &other);
  lvHandleRelease(foreign, LV_HANDLE_TEST);
  EXPECT_EQ(lvHandleCount(), before);
}

}  // namespace
