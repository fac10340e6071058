#pragma once
// Texture sampling for the rasteriser: views of a texture's levels, nearest and bilinear
// samples (as packed 0xAARRGGBB values, and in SSE2 16-bit lanes for the fast spans), and
// the choice of levels and weights from a level of detail. Internal to raster.cpp.
#include <algorithm>
#include <cstdint>

#include <emmintrin.h>

#include "platform/ddraw/raster.h"

namespace lv::dd::raster {

constexpr int kMaxLevels = 16;

struct LevelView {
  const uint32_t* texels;
  uint32_t width, height;
  bool pow2;
  int shiftU, shiftV;  // level-0 coordinates to this level's: a right shift, or -1 to scale
  uint32_t topWidth, topHeight;
};

struct TextureSetup {
  LevelView levels[kMaxLevels];
  int count = 0;
  bool needLod = false;
  bool shifted = true;  // every level a power of two that the top level's coordinates reach by shifts
};

[[gnu::always_inline]] inline uint32_t wrapIndex(int32_t i, uint32_t size, bool pow2) {
  if (pow2) return static_cast<uint32_t>(i) & (size - 1);
  int32_t m = i % static_cast<int32_t>(size);
  return static_cast<uint32_t>(m < 0 ? m + static_cast<int32_t>(size) : m);
}

[[gnu::always_inline]] inline uint32_t lerpColour(uint32_t c0, uint32_t c1, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((c0 & 0x00FF00FF) * g + (c1 & 0x00FF00FF) * f) >> 8) & 0x00FF00FF;
  const uint32_t ag = (((c0 >> 8) & 0x00FF00FF) * g + ((c1 >> 8) & 0x00FF00FF) * f) & 0xFF00FF00;
  return rb | ag;
}

[[gnu::always_inline]] inline int64_t levelCoordinate(int64_t c, int shift, uint32_t size, uint32_t topSize) {
  return shift >= 0 ? c >> shift : c * size / topSize;
}

[[gnu::always_inline]] inline uint32_t sampleNearest(const LevelView& l, int64_t u, int64_t v) {
  const int32_t x = static_cast<int32_t>(levelCoordinate(u, l.shiftU, l.width, l.topWidth) >> 16);
  const int32_t y = static_cast<int32_t>(levelCoordinate(v, l.shiftV, l.height, l.topHeight) >> 16);
  return l.texels[wrapIndex(y, l.height, l.pow2) * l.width + wrapIndex(x, l.width, l.pow2)];
}

// Texel centres lie at +0.5; the four neighbours are weighted in 1/256 steps.
[[gnu::always_inline]] inline uint32_t sampleBilinear(const LevelView& l, int64_t u, int64_t v) {
  const int64_t uf = levelCoordinate(u, l.shiftU, l.width, l.topWidth) - 32768;
  const int64_t vf = levelCoordinate(v, l.shiftV, l.height, l.topHeight) - 32768;
  const int32_t x0 = static_cast<int32_t>(uf >> 16), y0 = static_cast<int32_t>(vf >> 16);
  const uint32_t fx = static_cast<uint32_t>((uf >> 8) & 255), fy = static_cast<uint32_t>((vf >> 8) & 255);
  const uint32_t xa = wrapIndex(x0, l.width, l.pow2), xb = wrapIndex(x0 + 1, l.width, l.pow2);
  const uint32_t* rowA = l.texels + wrapIndex(y0, l.height, l.pow2) * l.width;
  const uint32_t* rowB = l.texels + wrapIndex(y0 + 1, l.height, l.pow2) * l.width;
  return lerpColour(lerpColour(rowA[xa], rowA[xb], fx), lerpColour(rowB[xa], rowB[xb], fx), fy);
}

// Weights (256 - f, f) in each pair of 16-bit lanes, for bilinearMix: f * 0xFFFF + 256 is
// (f << 16) + (256 - f), with no borrow as f <= 255.
[[gnu::always_inline]] inline __m128i weightPairs(int f) { return _mm_set1_epi32(f * 0xFFFF + 256); }

// The power-of-two level's texels with its masks and the shift of its rows, held apart so
// that a span keeps them in registers.
struct PowerOfTwoLevel {
  const uint32_t* texels;
  uint32_t maskX, maskY;
  int rowShift;
};

inline PowerOfTwoLevel powerOfTwoLevel(const LevelView& l) {
  return PowerOfTwoLevel{l.texels, l.width - 1, l.height - 1, __builtin_ctz(l.width | 0x80000000u)};
}

// The four texels around texel (x0, y0) of a power-of-two level, weighted as sampleBilinear
// weights them: across each row by wx, then down by wy, both holding (256 - f, f) pairs.
// pmaddwd (SSE2, part of every x86-64) adds each channel's two products exactly, as every
// sum stays below 2^16, and the shifts come in the same order as lerpColour's. The channels
// come back in 16-bit lanes 0-3, repeated in lanes 4-7.
[[gnu::always_inline]] inline __m128i bilinearMix(const PowerOfTwoLevel& l, uint32_t x0, uint32_t y0, __m128i wx,
                                                  __m128i wy) {
  const uint32_t xa = x0 & l.maskX, xb = (x0 + 1) & l.maskX;
  const uint32_t* rowA = l.texels + ((y0 & l.maskY) << l.rowShift);
  const uint32_t* rowB = l.texels + (((y0 + 1) & l.maskY) << l.rowShift);
  const __m128i zero = _mm_setzero_si128();
  // Bytes of the left and the right texel interleaved, the upper row in the low half.
  const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(rowA[xa])), _mm_cvtsi32_si128(static_cast<int>(rowA[xb])));
  const __m128i bottom =
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(rowB[xa])), _mm_cvtsi32_si128(static_cast<int>(rowB[xb])));
  const __m128i both = _mm_unpacklo_epi64(top, bottom);
  const __m128i ha = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(both, zero), wx), 8);
  const __m128i hb = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(both, zero), wx), 8);
  const __m128i mixed = _mm_srli_epi32(_mm_madd_epi16(_mm_or_si128(ha, _mm_slli_epi32(hb, 16)), wy), 8);
  return _mm_packs_epi32(mixed, mixed);
}

// Two pixels' bilinear samples at once, the first's channels in 16-bit lanes 0-3 and the
// second's in 4-7, fx and fy holding each pixel's weight f in its four lanes. The same sums
// as bilinearMix, in the same order: every product and sum stays below 2^16 (at most
// 255 x 256), so 16-bit lanes hold them exactly.
[[gnu::always_inline]] inline __m128i bilinearPair(const PowerOfTwoLevel& l, uint32_t xA, uint32_t yA, uint32_t xB,
                                                   uint32_t yB, __m128i fx, __m128i fy) {
  const __m128i zero = _mm_setzero_si128();
  const uint32_t* rowA0 = l.texels + ((yA & l.maskY) << l.rowShift);
  const uint32_t* rowA1 = l.texels + (((yA + 1) & l.maskY) << l.rowShift);
  const uint32_t* rowB0 = l.texels + ((yB & l.maskY) << l.rowShift);
  const uint32_t* rowB1 = l.texels + (((yB + 1) & l.maskY) << l.rowShift);
  const uint32_t a0 = xA & l.maskX, a1 = (xA + 1) & l.maskX, b0 = xB & l.maskX, b1 = (xB + 1) & l.maskX;
  auto both = [&](uint32_t a, uint32_t b) {
    return _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))), zero);
  };
  const __m128i topLeft = both(rowA0[a0], rowB0[b0]), topRight = both(rowA0[a1], rowB0[b1]);
  const __m128i bottomLeft = both(rowA1[a0], rowB1[b0]), bottomRight = both(rowA1[a1], rowB1[b1]);
  const __m128i k256 = _mm_set1_epi16(256);
  const __m128i gx = _mm_sub_epi16(k256, fx), gy = _mm_sub_epi16(k256, fy);
  const __m128i top = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(topLeft, gx), _mm_mullo_epi16(topRight, fx)), 8);
  const __m128i bottom =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(bottomLeft, gx), _mm_mullo_epi16(bottomRight, fx)), 8);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, gy), _mm_mullo_epi16(bottom, fy)), 8);
}

[[gnu::always_inline]] inline __m128i bilinearMix(const LevelView& l, uint32_t x0, uint32_t y0, __m128i wx, __m128i wy) {
  return bilinearMix(powerOfTwoLevel(l), x0, y0, wx, wy);
}

// The same samples as sampleBilinear for a power-of-two level, u and v in its own texels,
// without the general cases.
[[gnu::always_inline]] inline __m128i bilinearLanes(const LevelView& l, int64_t u, int64_t v) {
  const int64_t uf = u - 32768, vf = v - 32768;
  const uint32_t x0 = static_cast<uint32_t>(uf >> 16), y0 = static_cast<uint32_t>(vf >> 16);
  const int fx = static_cast<int>((uf >> 8) & 255), fy = static_cast<int>((vf >> 8) & 255);
  return bilinearMix(l, x0, y0, weightPairs(fx), weightPairs(fy));
}

[[gnu::always_inline]] inline __m128i nearestLanes(const LevelView& l, int64_t u, int64_t v) {
  const uint32_t x = static_cast<uint32_t>(u >> 16) & (l.width - 1), y = static_cast<uint32_t>(v >> 16) & (l.height - 1);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(l.texels[y * l.width + x])), _mm_setzero_si128());
}

// Two levels' samples mixed as lerpColour mixes them: in each lane the weighted sum stays
// below 2^16, since the weights add up to 256.
[[gnu::always_inline]] inline __m128i lerpLanes(__m128i a, __m128i b, uint32_t f) {
  const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - f)), wb = _mm_set1_epi16(static_cast<short>(f));
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}

[[gnu::always_inline]] inline __m128i levelLanes(const LevelView& l, bool linear, int64_t u, int64_t v) {
  const int64_t lu = u >> l.shiftU, lv = v >> l.shiftV;
  return linear ? bilinearLanes(l, lu, lv) : nearestLanes(l, lu, lv);
}

// The filters of a mip-mapped texture whose levels all take shifted coordinates, decided
// once per triangle; mipLanes picks levels and weights from the level of detail exactly
// as sampleTexture does.
struct MipChain {
  const LevelView* levels;
  int count;
  float last;
  bool magLinear, minLinear, single, mipPoint;
};

inline MipChain mipChainOf(const RasterContext& rc, const TextureSetup& ts) {
  return MipChain{ts.levels, ts.count, static_cast<float>(ts.count - 1), rc.magFilter == D3DTFG_LINEAR,
                  rc.minFilter == D3DTFG_LINEAR, ts.count == 1 || rc.mipFilter == D3DTFP_NONE,
                  rc.mipFilter == D3DTFP_POINT};
}

[[gnu::always_inline]] inline __m128i mipLanes(const MipChain& m, int64_t u, int64_t v, float lod) {
  if (lod <= 0.0f || m.single) return levelLanes(m.levels[0], lod <= 0.0f ? m.magLinear : m.minLinear, u, v);
  if (m.mipPoint) return levelLanes(m.levels[static_cast<int>(std::min(lod + 0.5f, m.last))], m.minLinear, u, v);
  if (lod >= m.last) return levelLanes(m.levels[m.count - 1], m.minLinear, u, v);
  const int level = static_cast<int>(lod);
  const uint32_t f = static_cast<uint32_t>((lod - static_cast<float>(level)) * 256.0f);
  const __m128i nearer = levelLanes(m.levels[level], m.minLinear, u, v);
  // A weight of 0 leaves the nearer level's sample as it is: the farther one is not read.
  if (f == 0) return nearer;
  return lerpLanes(nearer, levelLanes(m.levels[level + 1], m.minLinear, u, v), f);
}

// A run of pixels whose level of detail stays between the same two levels, lod - base
// giving the farther level's weight. Along a run every pixel adds the same step to the
// level of detail, and rounding keeps the sums in order, so when both ends of the run lie
// between two levels every pixel between them does.
struct LevelPair {
  bool whole = false;
  LevelView nearer, farther;
  float base = 0.0f;
};

LevelPair levelPairOf(const MipChain& m, float lod, float dlod, int64_t pixels);

[[gnu::always_inline]] inline __m128i pairLanes(const LevelPair& p, bool linear, int64_t u, int64_t v, float lod) {
  const uint32_t f = static_cast<uint32_t>((lod - p.base) * 256.0f);
  const __m128i nearer = levelLanes(p.nearer, linear, u, v);
  if (f == 0) return nearer;
  return lerpLanes(nearer, levelLanes(p.farther, linear, u, v), f);
}

// Texel lanes times the diffuse colour's (blue, green, red, alpha in lanes 0-3), rounded
// as mul255 rounds.
[[gnu::always_inline]] inline __m128i modulateLanes(__m128i t, __m128i diffuse) {
  const __m128i x = _mm_add_epi16(_mm_mullo_epi16(t, diffuse), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

[[gnu::always_inline]] inline uint32_t packLanes(__m128i lanes) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, _mm_setzero_si128())));
}

inline uint32_t sampleLevel(const LevelView& l, DWORD filter, int64_t u, int64_t v) {
  return filter == D3DTFG_LINEAR ? sampleBilinear(l, u, v) : sampleNearest(l, u, v);
}

inline uint32_t sampleTexture(const RasterContext& rc, const TextureSetup& ts, int64_t u, int64_t v, float lod) {
  if (lod <= 0.0f || ts.count == 1 || rc.mipFilter == D3DTFP_NONE) {
    const DWORD filter = lod <= 0.0f ? rc.magFilter : rc.minFilter;
    return sampleLevel(ts.levels[0], filter, u, v);
  }
  const float last = static_cast<float>(ts.count - 1);
  if (rc.mipFilter == D3DTFP_POINT) {
    const int level = static_cast<int>(std::min(lod + 0.5f, last));
    return sampleLevel(ts.levels[level], rc.minFilter, u, v);
  }
  if (lod >= last) return sampleLevel(ts.levels[ts.count - 1], rc.minFilter, u, v);
  const int level = static_cast<int>(lod);
  const uint32_t f = static_cast<uint32_t>((lod - static_cast<float>(level)) * 256.0f);
  return lerpColour(sampleLevel(ts.levels[level], rc.minFilter, u, v),
                    sampleLevel(ts.levels[level + 1], rc.minFilter, u, v), f);
}

// The views of rc's texture levels, up to kMaxLevels, and whether a level of detail is needed.
TextureSetup textureSetup(const RasterContext& rc);

}  // namespace lv::dd::raster
