#include "platform/ddraw/presentframe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platform/ddraw/rasterbands.h"

namespace lv::dd {

namespace {

// Every 16-bit 5-6-5 pixel as readARGB gives it, so a frame converts by one look-up a pixel.
const uint32_t* rgb565Colours() {
  static const std::unique_ptr<std::array<uint32_t, 65536>> table = [] {
    auto t = std::make_unique<std::array<uint32_t, 65536>>();
    for (uint32_t v = 0; v < 65536; ++v) {
      const uint8_t p[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
      (*t)[v] = readARGB(PixelKind::RGB565, p, nullptr) & 0xFFFFFFu;
    }
    return t;
  }();
  return table->data();
}

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Pixels [first, last) of one frame row from the source row: column x reads source pixel
// columns[x], or first.x + x - first when columns is null (one to one).
void convertRow(const FrameSource& s, const uint8_t* row, const int32_t* columns, int32_t firstColumn, int first,
                int last, uint32_t* out) {
  auto column = [&](int x) { return columns ? columns[x] : firstColumn + (x - first); };
  switch (s.kind) {
    case PixelKind::XRGB8888:
    case PixelKind::ARGB8888:
      if (!columns) {
        const uint8_t* p = row + static_cast<size_t>(firstColumn) * 4;
        for (int x = first; x < last; ++x, p += 4) out[x] = load32(p) & 0xFFFFFFu;
      } else {
        for (int x = first; x < last; ++x) out[x] = load32(row + static_cast<size_t>(columns[x]) * 4) & 0xFFFFFFu;
      }
      return;
    case PixelKind::RGB565: {
      const uint32_t* colours = rgb565Colours();
      for (int x = first; x < last; ++x) out[x] = colours[load16(row + static_cast<size_t>(column(x)) * 2)];
      return;
    }
    default: {
      const uint32_t bpp = bytesPerPixel(s.kind);
      for (int x = first; x < last; ++x)
        out[x] = readARGB(s.kind, row + static_cast<size_t>(column(x)) * bpp, s.palette) & 0xFFFFFFu;
    }
  }
}

}  // namespace

void composeFrame(const FrameSource& s, bool scaled, POINT origin, int width, int height,
                  std::vector<uint32_t>& frame) {
  frame.resize(static_cast<size_t>(width) * height);
  // The frame's columns that show source pixels, [first, last), and their source columns.
  int first = 0, last = width;
  std::vector<int32_t> columns;
  if (scaled) {
    columns.resize(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[x] = static_cast<int32_t>(static_cast<int64_t>(x) * s.width / width);
  } else {
    first = static_cast<int>(std::clamp<int64_t>(-int64_t{origin.x}, 0, width));
    last = static_cast<int>(std::clamp<int64_t>(int64_t{s.width} - origin.x, first, width));
  }
  // Bands of rows on as many threads as the frame is worth; each band converts its first
  // row itself, so the frame is the same whatever the bands.
  forEachRowBand(0, height, rasterThreadsFor(int64_t{width} * height), [&](int top, int bottom) {
    int64_t previous = -1;
    for (int y = top; y < bottom; ++y) {
      uint32_t* out = frame.data() + static_cast<size_t>(y) * width;
      const int64_t sy = scaled ? static_cast<int64_t>(y) * s.height / height : int64_t{origin.y} + y;
      if (sy < 0 || sy >= s.height || first >= last) {
        std::fill(out, out + width, 0u);
        previous = -1;
        continue;
      }
      // Rows that a scaled frame repeats are converted once.
      if (sy == previous) {
        std::memcpy(out, out - width, static_cast<size_t>(width) * 4);
        continue;
      }
      previous = sy;
      std::fill(out, out + first, 0u);
      std::fill(out + last, out + width, 0u);
      const int32_t firstColumn = static_cast<int32_t>(origin.x + first);
      convertRow(s, s.pixels + static_cast<size_t>(sy) * s.pitch, scaled ? columns.data() : nullptr, firstColumn,
                 first, last, out);
    }
  });
}

}  // namespace lv::dd
