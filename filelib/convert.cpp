// CImage::Convert: resampling (nearest or box average, 16.16 fixed-point steps) and
// conversion between 1, 2, 3 and 4 bytes per pixel.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filelib/image.h"

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

class PixelReader {
 public:
  explicit PixelReader(const CImage& source) : bpp_(source.bytesPerPixel), palette_(source.palette) {
    if (bpp_ == 1 && !palette_) {
      for (int i = 0; i < 256; ++i) std::memset(grey_ + 3 * i, i, 3);
      palette_ = grey_;
    }
  }
  Rgba operator()(const uint8_t* p) const {
    switch (bpp_) {
      case 1: return {palette_[3 * p[0]], palette_[3 * p[0] + 1], palette_[3 * p[0] + 2], 0};
      case 2: {
        unsigned v = p[0] | p[1] << 8;
        return {static_cast<uint8_t>((v & 0x1F) << 3), static_cast<uint8_t>(((v >> 5) & 0x1F) << 3),
                static_cast<uint8_t>(((v >> 10) & 0x1F) << 3), 0};
      }
      case 3: return {p[0], p[1], p[2], 0};
      default: return {p[0], p[1], p[2], p[3]};
    }
  }

 private:
  int32_t bpp_;
  const uint8_t* palette_;
  uint8_t grey_[kPaletteBytes];
};

void storePixel(uint8_t* out, int32_t bpp, Rgba c, bool swap, bool sourceHasAlpha) {
  switch (bpp) {
    case 1: out[0] = static_cast<uint8_t>((77 * c.r + 150 * c.g + 29 * c.b) >> 8); break;
    case 2: {
      unsigned v = (c.r >> 3) | (c.g >> 3) << 5 | (c.b >> 3) << 10;
      out[0] = static_cast<uint8_t>(v);
      out[1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    default:
      out[0] = swap ? c.b : c.r;
      out[1] = c.g;
      out[2] = swap ? c.r : c.b;
      if (bpp == 4) out[3] = sourceHasAlpha ? c.a : 0;
  }
}

struct Steps {
  int64_t horizontal, vertical;
};

Steps stepsFor(const CImage& source, const CImage& target) {
  return {static_cast<int64_t>(source.width) * 65536 / target.width,
          static_cast<int64_t>(source.height) * 65536 / target.height};
}

void sampleNearest(const CImage& source, CImage& target, int32_t flags) {
  Steps step = stepsFor(source, target);
  bool mirror = flags & kConvertMirror, swap = flags & kConvertSwapRB;
  bool sameFormat = source.bytesPerPixel == target.bytesPerPixel && !swap;
  PixelReader read(source);
  const size_t sourceRow = static_cast<size_t>(source.width) * source.bytesPerPixel;
  const size_t targetRow = static_cast<size_t>(target.width) * target.bytesPerPixel;
  std::vector<size_t> columns(static_cast<size_t>(target.width));
  for (int32_t x = 0; x < target.width; ++x)
    columns[static_cast<size_t>(x)] = static_cast<size_t>((x * step.horizontal) >> 16) * source.bytesPerPixel;
  int64_t y = mirror ? (target.height - 1) * step.vertical : 0;
  for (int32_t row = 0; row < target.height; ++row, y += mirror ? -step.vertical : step.vertical) {
    const uint8_t* in = source.pixels + static_cast<size_t>(y >> 16) * sourceRow;
    uint8_t* out = target.pixels + static_cast<size_t>(row) * targetRow;
    for (int32_t x = 0; x < target.width; ++x, out += target.bytesPerPixel) {
      const uint8_t* p = in + columns[static_cast<size_t>(x)];
      if (sameFormat)
        std::memcpy(out, p, static_cast<size_t>(target.bytesPerPixel));
      else
        storePixel(out, target.bytesPerPixel, read(p), swap, source.bytesPerPixel == 4);
    }
  }
}

// Box boundaries of step 9, clamped to the last column or row.
std::vector<int32_t> boundaries(int32_t count, int64_t step, int32_t last) {
  std::vector<int32_t> out(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i <= count; ++i) {
    int64_t at = (i * step) >> 16;
    out[static_cast<size_t>(i)] = static_cast<int32_t>(at < last ? at : last);
  }
  return out;
}

// Sums the box's rows column by column: contiguous bytes, so the loop vectorises.
template <typename Sum>
void sumRows(const CImage& source, int32_t r0, int32_t r1, std::vector<Sum>& sums) {
  const size_t rowBytes = static_cast<size_t>(source.width) * source.bytesPerPixel;
  const uint8_t* first = source.pixels + static_cast<size_t>(r0) * rowBytes;
  Sum* out = sums.data();
  for (size_t i = 0; i < rowBytes; ++i) out[i] = first[i];
  for (int32_t r = r0 + 1; r <= r1; ++r) {
    const uint8_t* in = source.pixels + static_cast<size_t>(r) * rowBytes;
    for (size_t i = 0; i < rowBytes; ++i) out[i] = static_cast<Sum>(out[i] + in[i]);
  }
}

// Truncated means of one target row from the summed rows, for C channels.
template <int C, typename Sum>
void averageColumns(const std::vector<Sum>& sums, const std::vector<int32_t>& cols, uint32_t rowCount,
                    uint8_t* out, int32_t width) {
  for (int32_t tx = 0; tx < width; ++tx) {
    int32_t c0 = cols[static_cast<size_t>(tx)], c1 = cols[static_cast<size_t>(tx) + 1];
    uint64_t total[C] = {};
    const Sum* at = sums.data() + static_cast<size_t>(c0) * C;
    for (int32_t c = c0; c <= c1; ++c, at += C)
      for (int ch = 0; ch < C; ++ch) total[ch] += at[ch];
    uint64_t count = static_cast<uint64_t>(rowCount) * static_cast<uint64_t>(c1 - c0 + 1);
    for (int ch = 0; ch < C; ++ch) {
      // Every mean is below 256, so a total that fits 32 bits takes the faster division.
      *out++ = static_cast<uint8_t>(count <= UINT32_MAX && total[ch] <= UINT32_MAX
                                        ? static_cast<uint32_t>(total[ch]) / static_cast<uint32_t>(count)
                                        : total[ch] / count);
    }
  }
}

template <int C, typename Sum>
void averageRows(const CImage& source, CImage& target, const std::vector<int32_t>& cols,
                 const std::vector<int32_t>& rows) {
  std::vector<Sum> sums(static_cast<size_t>(source.width) * C);
  const size_t targetRow = static_cast<size_t>(target.width) * C;
  for (int32_t ty = 0; ty < target.height; ++ty) {
    int32_t r0 = rows[static_cast<size_t>(ty)], r1 = rows[static_cast<size_t>(ty) + 1];
    sumRows(source, r0, r1, sums);
    averageColumns<C>(sums, cols, static_cast<uint32_t>(r1 - r0 + 1), target.pixels + ty * targetRow, target.width);
  }
}

template <int C>
void averageBoxesOf(const CImage& source, CImage& target, const std::vector<int32_t>& cols,
                    const std::vector<int32_t>& rows) {
  // 16-bit column sums hold up to 257 rows of 255.
  int32_t tallest = 0;
  for (size_t i = 0; i + 1 < rows.size(); ++i) tallest = std::max(tallest, rows[i + 1] - rows[i] + 1);
  if (tallest <= 257)
    averageRows<C, uint16_t>(source, target, cols, rows);
  else
    averageRows<C, uint32_t>(source, target, cols, rows);
}

// Source and target share the pixel format here. Each target pixel is the mean of the
// source box from one boundary to the next, both ends included.
void averageBoxes(const CImage& source, CImage& target) {
  Steps step = stepsFor(source, target);
  std::vector<int32_t> cols = boundaries(target.width, step.horizontal, source.width - 1);
  std::vector<int32_t> rows = boundaries(target.height, step.vertical, source.height - 1);
  switch (source.bytesPerPixel) {
    case 1: averageBoxesOf<1>(source, target, cols, rows); break;
    case 3: averageBoxesOf<3>(source, target, cols, rows); break;
    default: averageBoxesOf<4>(source, target, cols, rows); break;
  }
}

}  // namespace

int32_t CImage::Convert(const CImage& source, int32_t flags) {
  if (&source == this) return 1;
  if (source.width <= 0 || source.height <= 0 || source.bytesPerPixel < 1 || source.bytesPerPixel > 4 ||
      !source.pixels)
    return 0;
  if (!width) width = source.width;
  if (!height) height = source.height;
  if (!bytesPerPixel) bytesPerPixel = source.bytesPerPixel;
  if (width <= 0 || height <= 0 || bytesPerPixel < 1 || bytesPerPixel > 4) return 0;

  bool box = (flags & kConvertBoxAverage) && width < source.width && height < source.height &&
             bytesPerPixel != 2 && !(source.bytesPerPixel == 1 && source.palette);
  bool sameSize = width == source.width && height == source.height;
  bool sameFormat = bytesPerPixel == source.bytesPerPixel;
  if (flags == 0 && sameSize && sameFormat && !pixels && !palette) {
    pixels = source.pixels;  // shared, owned by the source
    palette = source.palette;
    return 1;
  }
  if (!pixels) {
    uint8_t* buffer = AllocateImageBuffer(PixelBytes());
    if (!buffer) return 0;
    AdoptBuffer(kOwnPixels, buffer);
  }
  if (bytesPerPixel != 1) {
    ReleaseBuffer(kOwnPalette);
  } else if (!palette && source.bytesPerPixel == 1 && source.palette) {
    auto* copy = static_cast<uint8_t*>(std::malloc(kPaletteBytes));
    if (!copy) return 0;
    std::memcpy(copy, source.palette, kPaletteBytes);
    AdoptBuffer(kOwnPalette, copy);
  }
  bool mirror = flags & kConvertMirror, swap = flags & kConvertSwapRB;
  if (sameSize && sameFormat && !mirror && !swap) {
    std::memcpy(pixels, source.pixels, static_cast<size_t>(PixelBytes()));
    return 1;
  }
  if (bytesPerPixel == 4) std::memset(pixels, 255, static_cast<size_t>(PixelBytes()));
  if (!box) {
    sampleNearest(source, *this, flags);
    return 1;
  }
  if (sameFormat && !mirror && !swap) {
    averageBoxes(source, *this);
    return 1;
  }
  // Another format (or a flip or swap) first: converted at the source's own size.
  CImage converted;
  converted.width = source.width;
  converted.height = source.height;
  converted.bytesPerPixel = bytesPerPixel;
  if (!converted.Convert(source, flags & ~kConvertBoxAverage)) return 0;
  averageBoxes(converted, *this);
  return 1;
}
