#include "scene/texturepixels.h"

#include <cstring>

#include "filelib/image.h"
#include "scene/dsktbl.h"

void fillGreyPalette(uint8_t* palette) {
  for (int i = 0; i < 256; ++i) std::memset(palette + 3 * i, i, 3);
}

std::vector<uint8_t> paletteOf(const CImage& image) {
  std::vector<uint8_t> palette(768);
  if (image.palette)
    std::memcpy(palette.data(), image.palette, 768);
  else
    fillGreyPalette(palette.data());
  return palette;
}

std::vector<uint8_t> rgbPixels(const CImage& image) {
  const size_t count = size_t(image.width) * size_t(image.height);
  std::vector<uint8_t> rgb(count * 3);
  const uint8_t* in = image.pixels;
  if (!in) return {};
  switch (image.bytesPerPixel) {
    case 1: {
      const std::vector<uint8_t> palette = paletteOf(image);
      for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[3 * i], &palette[3 * size_t(in[i])], 3);
      break;
    }
    case 2:
      for (size_t i = 0; i < count; ++i) {
        const unsigned v = unsigned(in[2 * i]) | unsigned(in[2 * i + 1]) << 8;  // red in bits 0-4
        rgb[3 * i] = uint8_t((v & 31) << 3);
        rgb[3 * i + 1] = uint8_t(((v >> 5) & 31) << 3);
        rgb[3 * i + 2] = uint8_t(((v >> 10) & 31) << 3);
      }
      break;
    case 3:
      std::memcpy(rgb.data(), in, rgb.size());
      break;
    case 4:
      for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[3 * i], in + 4 * i, 3);
      break;
    default:
      return {};
  }
  return rgb;
}

std::vector<uint8_t> turnPixels(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                uint32_t pixelBytes, int turns) {
  turns &= 3;
  if (turns == 0) return pixels;
  std::vector<uint8_t> out(pixels.size());
  const uint32_t newWidth = turns == 2 ? width : height;
  const uint32_t newHeight = turns == 2 ? height : width;
  for (uint32_t r = 0; r < newHeight; ++r)
    for (uint32_t c = 0; c < newWidth; ++c) {
      uint32_t oldRow, oldColumn;
      if (turns == 1) {  // with the clock
        oldRow = height - 1 - c;
        oldColumn = r;
      } else if (turns == 2) {
        oldRow = height - 1 - r;
        oldColumn = width - 1 - c;
      } else {  // against the clock
        oldRow = c;
        oldColumn = width - 1 - r;
      }
      std::memcpy(&out[(size_t(r) * newWidth + c) * pixelBytes], &pixels[(size_t(oldRow) * width + oldColumn) * pixelBytes],
                  pixelBytes);
    }
  return out;
}

uint16_t addBlockCopy(CDskTbl& table, const uint8_t* data, uint64_t bytes, uint16_t type) {
  if (bytes == 0 || bytes > kMaxBlockBytes) return kNone;
  const uint16_t index = table.Add(1, static_cast<uint32_t>(bytes), type);
  if (index == kNone) return kNone;
  std::memcpy(table.Block(index), data, bytes);
  return index;
}

bool setBlockCopy(CDskTbl& table, uint16_t index, const uint8_t* data, uint64_t bytes, uint16_t type) {
  if (bytes == 0 || bytes > kMaxBlockBytes || !table.Set(index, 1, static_cast<uint32_t>(bytes), type)) return false;
  std::memcpy(table.Block(index), data, bytes);
  return true;
}
