#pragma once
// The white bilinear run: the commonest span over a panorama (the texture neither lit nor
// modulated, filtered bilinearly, on a 32-bit target, the depth tested LESSEQUAL and
// written). Two forms give the same bytes: two pixels at a time in SSE2, which every
// x86-64 runs, and eight at a time in AVX2, taken when the machine has it. Internal to the
// rasteriser (and its tests).
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "platform/ddraw/rastertexture.h"
#include "platform/ddraw/texturewalk.h"

namespace lv::dd::raster {

enum class DepthMode { None, Z16, Z32 };

// GCC's spelling for a lambda that must be inlined where it is called.
#define LV_INLINE_LAMBDA __attribute__((always_inline))

// A white bilinear run on a 32-bit target, two pixels at a time: both depths are tested
// and, when both pass (as they nearly always do over a panorama), both pixels are sampled
// by bilinearPair and stored at once; a pair with a hidden pixel, and an odd last pixel, go
// one by one. The depth test is LESSEQUAL and depth is written (white spans are Usual), u
// and v are already half a texel back, and the depths need no clamping (Narrow). The
// pixels are those the one-by-one loop of spanPixels gives.
template <DepthMode D>
[[gnu::always_inline]] inline void whiteBilinearRun(const PowerOfTwoLevel& level, int shift, int64_t n, int64_t u,
                                                    int64_t v, int64_t du, int64_t dv, int64_t& z, int64_t zStep,
                                                    uint8_t*& cp, uint8_t*& zp) {
  constexpr int64_t zBytes = D == DepthMode::Z16 ? 2 : (D == DepthMode::Z32 ? 4 : 0);
  // Inlined, every lambda here too: a lambda called out of line would keep the state it
  // captures (u, v, z and the row pointers) in memory across the whole loop.
  auto passes = [&](int64_t k, uint32_t& zv) LV_INLINE_LAMBDA {
    if constexpr (D == DepthMode::None) {
      return true;
    } else {
      zv = static_cast<uint32_t>((z + k * zStep) >> shift);
      uint32_t stored;
      if constexpr (D == DepthMode::Z16) {
        uint16_t sv;
        std::memcpy(&sv, zp + 2 * k, 2);
        stored = sv;
      } else {
        std::memcpy(&stored, zp + 4 * k, 4);
      }
      return zv <= stored;
    }
  };
  auto keepDepth = [&](int64_t k, uint32_t zv) LV_INLINE_LAMBDA {
    if constexpr (D == DepthMode::Z16) {
      const uint16_t zs = static_cast<uint16_t>(zv);
      std::memcpy(zp + 2 * k, &zs, 2);
    } else if constexpr (D == DepthMode::Z32) {
      std::memcpy(zp + 4 * k, &zv, 4);
    }
  };
  auto one = [&](int64_t k, int64_t uk, int64_t vk) LV_INLINE_LAMBDA {
    uint32_t zv = 0;
    if (!passes(k, zv)) return;
    const __m128i texel = bilinearMix(level, static_cast<uint32_t>(uk >> 16), static_cast<uint32_t>(vk >> 16),
                                      weightPairs(static_cast<int>((uk >> 8) & 255)),
                                      weightPairs(static_cast<int>((vk >> 8) & 255)));
    const uint32_t pv = packLanes(texel) & 0x00FFFFFF;
    std::memcpy(cp + 4 * k, &pv, 4);
    keepDepth(k, zv);
  };
  // The low 16 bits of each pixel's u and v in its four lanes: their top byte is the weight.
  auto lanesOf = [](int64_t a, int64_t b) LV_INLINE_LAMBDA {
    const short x = static_cast<short>(static_cast<uint16_t>(a)), y = static_cast<short>(static_cast<uint16_t>(b));
    return _mm_set_epi16(y, y, y, y, x, x, x, x);
  };
  __m128i fu = lanesOf(u, u + du), fv = lanesOf(v, v + dv);
  const __m128i stepU = _mm_set1_epi16(static_cast<short>(static_cast<uint16_t>(2 * du)));
  const __m128i stepV = _mm_set1_epi16(static_cast<short>(static_cast<uint16_t>(2 * dv)));
  const __m128i rgbMask = _mm_set1_epi32(0x00FFFFFF);
  // The depth and colour rows a few runs ahead, which the stores and the depth test reach next.
  if constexpr (D != DepthMode::None) _mm_prefetch(reinterpret_cast<const char*>(zp) + 512, _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(cp) + 512, _MM_HINT_T0);
  int64_t i = 0;
  for (; i + 1 < n; i += 2) {
    uint32_t zA = 0, zB = 0;
    const bool a = passes(0, zA), b = passes(1, zB);
    if (a && b) {
      const __m128i lanes = bilinearPair(level, static_cast<uint32_t>(u >> 16), static_cast<uint32_t>(v >> 16),
                                         static_cast<uint32_t>((u + du) >> 16), static_cast<uint32_t>((v + dv) >> 16),
                                         _mm_srli_epi16(fu, 8), _mm_srli_epi16(fv, 8));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(cp), _mm_and_si128(_mm_packus_epi16(lanes, lanes), rgbMask));
      keepDepth(0, zA);
      keepDepth(1, zB);
    } else {
      one(0, u, v);
      one(1, u + du, v + dv);
    }
    u += 2 * du, v += 2 * dv, z += 2 * zStep;
    fu = _mm_add_epi16(fu, stepU), fv = _mm_add_epi16(fv, stepV);
    cp += 8, zp += 2 * zBytes;
  }
  if (i < n) {
    one(0, u, v);
    z += zStep, cp += 4, zp += zBytes;
  }
}

// Whether whiteBilinearRunsAvx2 can draw runs of level: it steps the coordinates in 32-bit
// lanes, which hold their texel bits for levels of up to 65536 texels across and down, and
// addresses texels by 31-bit indices.
bool avx2RunFits(const PowerOfTwoLevel& level);

// The start of a run of 16 pixels of a white bilinear span: its coordinates, already half a
// texel back, and their steps.
struct RunStart {
  int64_t u, v, du, dv;
};

// The starts of count runs (at most 8) at pixels first, first + 16, ... of a walk without a
// level of detail, exactly as walk.segment() works each out, eight at once in AVX2: the
// divisions and products in float lanes, the conversions to fixed point in double lanes.
// For walks over a level that avx2RunFits.
void runStartsAvx2(const TextureWalk& walk, int64_t first, int count, RunStart* starts);

// Runs of whiteBilinearRun<DepthMode::Z32> one after another, eight pixels at a time: the
// same depth test, samples and stores, pixel by pixel, a hidden pixel keeping its colour
// and depth. Every run but the last has 16 pixels, and pixels counts them all; z, cp and zp
// come back past the last. The caller checks avx2Runs() and avx2RunFits(level).
void whiteBilinearRunsAvx2(const PowerOfTwoLevel& level, int shift, const RunStart* starts, int runs, int64_t pixels,
                           int64_t& z, int64_t zStep, uint8_t*& cp, uint8_t*& zp);

// Whether the AVX2 form is taken: the machine has AVX2 and no test has turned it off.
bool avx2Runs();
// Tests turn the AVX2 form off (false) to draw with the SSE2 form alone, and on again.
void setAvx2Runs(bool allowed);

}  // namespace lv::dd::raster
