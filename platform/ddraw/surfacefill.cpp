#include "platform/ddraw/surfacefill.h"

#include <algorithm>

#include <emmintrin.h>

#include "platform/ddraw/rasterbands.h"

namespace lv::dd {

namespace {

template <class T>
void fillTyped(const SurfaceMemory& m, int left, int top, int right, int bottom, T value) {
  for (int y = top; y < bottom; ++y) {
    T* row = reinterpret_cast<T*>(m.pixels + static_cast<size_t>(y) * m.pitch);
    std::fill(row + left, row + right, value);
  }
}

// A 32-bit fill with streaming stores: a frame's colour and depth buffers are far larger
// than the caches, so ordinary stores would first read every line they fill.
void streamRows(const SurfaceMemory& m, int left, int top, int right, int bottom, uint32_t value) {
  const __m128i wide = _mm_set1_epi32(static_cast<int>(value));
  for (int y = top; y < bottom; ++y) {
    uint32_t* p = reinterpret_cast<uint32_t*>(m.pixels + static_cast<size_t>(y) * m.pitch) + left;
    uint32_t* const end = p + (right - left);
    while (p < end && (reinterpret_cast<uintptr_t>(p) & 15) != 0) *p++ = value;
    for (; end - p >= 4; p += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(p), wide);
    while (p < end) *p++ = value;
  }
  _mm_sfence();
}

}  // namespace

void fillRows(const SurfaceMemory& m, int left, int top, int right, int bottom, uint32_t raw) {
  switch (bytesPerPixel(m.kind)) {
    case 4: streamRows(m, left, top, right, bottom, raw); break;
    case 2: fillTyped<uint16_t>(m, left, top, right, bottom, static_cast<uint16_t>(raw)); break;
    case 1: fillTyped<uint8_t>(m, left, top, right, bottom, static_cast<uint8_t>(raw)); break;
    default: {
      const uint32_t bpp = bytesPerPixel(m.kind);
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
          writeRaw(m.kind, m.pixels + static_cast<size_t>(y) * m.pitch + static_cast<size_t>(x) * bpp, raw);
    }
  }
}

void fillRectangle(const SurfaceMemory& m, const RECT& r, uint32_t raw) {
  const int64_t pixels = int64_t{r.right - r.left} * (r.bottom - r.top);
  forEachRowBand(r.top, r.bottom, rasterThreadsFor(pixels),
                 [&](int top, int bottom) { fillRows(m, r.left, top, r.right, bottom, raw); });
}

}  // namespace lv::dd
