#include "platform/sane/pagedib.h"

#include <cmath>
#include <cstring>

#include "platform/sane/globalmemory.h"

namespace lv::sane {
namespace {

int64_t strideOf(int64_t width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

int paletteEntries(int bitCount) { return bitCount <= 8 ? 1 << bitCount : 0; }

// Sample x of a row (8 or 16 bits; 16-bit samples are in host order) as 8 bits.
uint8_t sample8(const uint8_t* row, int64_t index, int depth) {
  if (depth == 8) return row[index];
  uint16_t v;
  std::memcpy(&v, row + index * 2, 2);
  return static_cast<uint8_t>(v >> 8);
}

void writePalette(uint8_t* table, int bitCount) {
  if (bitCount == 1) {
    // SANE's line art: a set bit is black.
    const uint8_t entries[8] = {255, 255, 255, 0, 0, 0, 0, 0};
    std::memcpy(table, entries, sizeof entries);
    return;
  }
  for (int i = 0; i < 256; ++i) {
    uint8_t* e = table + i * 4;
    e[0] = e[1] = e[2] = static_cast<uint8_t>(i);
    e[3] = 0;
  }
}

void convertRow(const ScannedPage& page, const uint8_t* from, uint8_t* to, int bitCount) {
  const int64_t width = page.width;
  if (bitCount == 1) {
    std::memcpy(to, from, static_cast<size_t>((width + 7) / 8));
  } else if (bitCount == 8) {
    for (int64_t x = 0; x < width; ++x) to[x] = sample8(from, x, page.depth);
  } else {
    for (int64_t x = 0; x < width; ++x) {
      to[x * 3 + 0] = sample8(from, x * 3 + 2, page.depth);
      to[x * 3 + 1] = sample8(from, x * 3 + 1, page.depth);
      to[x * 3 + 2] = sample8(from, x * 3 + 0, page.depth);
    }
  }
}

}  // namespace

int pageBitCount(const ScannedPage& page) {
  if (page.format == SANE_FRAME_GRAY) return page.depth == 1 ? 1 : 8;
  if (page.format == SANE_FRAME_RGB && page.depth != 1) return 24;
  return 0;
}

uint32_t makePageDib(const ScannedPage& page, double resolution) {
  const int bitCount = pageBitCount(page);
  if (bitCount == 0 || page.width <= 0 || page.height <= 0 || page.bytesPerLine <= 0) return 0;
  const int64_t stride = strideOf(page.width, bitCount);
  const int64_t imageBytes = stride * page.height;
  const int64_t tableBytes = int64_t{paletteEntries(bitCount)} * 4;
  const int64_t total = int64_t{sizeof(BitmapInfoHeader)} + tableBytes + imageBytes;
  if (imageBytes > kMaxPageBytes || total > UINT32_MAX) return 0;
  if (static_cast<int64_t>(page.pixels.size()) < int64_t{page.bytesPerLine} * page.height) return 0;

  uint32_t block = globalAlloc(static_cast<size_t>(total));
  auto* bytes = static_cast<uint8_t*>(globalLock(block));
  if (!bytes) return 0;
  BitmapInfoHeader header{};
  header.biSize = sizeof(BitmapInfoHeader);
  header.biWidth = page.width;
  header.biHeight = page.height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(bitCount);
  header.biCompression = 0;
  header.biSizeImage = static_cast<uint32_t>(imageBytes);
  const int32_t perMetre = static_cast<int32_t>(std::lround(resolution * 10000.0 / 254.0));
  header.biXPelsPerMeter = header.biYPelsPerMeter = perMetre;
  header.biClrUsed = 0;  // the whole table, as for every bitmap of 8 bits or fewer
  std::memcpy(bytes, &header, sizeof header);
  uint8_t* table = bytes + sizeof header;
  if (tableBytes) writePalette(table, bitCount);
  uint8_t* pixels = table + tableBytes;
  for (int64_t y = 0; y < page.height; ++y) {
    const uint8_t* from = page.pixels.data() + y * page.bytesPerLine;
    convertRow(page, from, pixels + (page.height - 1 - y) * stride, bitCount);
  }
  globalUnlock(block);
  return block;
}

TW_IMAGEINFO pageImageInfo(const ScannedPage& page, double resolution) {
  TW_IMAGEINFO info{};
  const int32_t fixed = static_cast<int32_t>(std::lround(resolution * 65536.0));
  info.XResolution.Whole = static_cast<TW_INT16>(fixed >> 16);
  info.XResolution.Frac = static_cast<TW_UINT16>(fixed & 0xFFFF);
  info.YResolution = info.XResolution;
  info.ImageWidth = page.width;
  info.ImageLength = page.height;
  const int bitCount = pageBitCount(page);
  const bool colour = page.format == SANE_FRAME_RGB;
  info.SamplesPerPixel = colour ? 3 : 1;
  for (int i = 0; i < info.SamplesPerPixel; ++i) info.BitsPerSample[i] = static_cast<TW_INT16>(bitCount == 1 ? 1 : 8);
  info.BitsPerPixel = static_cast<TW_INT16>(bitCount);
  info.Planar = 0;
  info.PixelType = colour ? TWPT_RGB : bitCount == 1 ? TWPT_BW : TWPT_GRAY;
  info.Compression = 0;
  return info;
}

}  // namespace lv::sane
