#include "platform/ddraw/whitespan.h"

#include <atomic>
#include <cmath>

#include <immintrin.h>

namespace lv::dd::raster {

namespace {

std::atomic<bool> avx2Allowed{true};

#define LV_AVX2 __attribute__((target("avx2")))
#define LV_AVX2_STEP __attribute__((target("avx2"), always_inline)) inline

// The eight pixels of a group sit in the lanes of the coordinate vectors in this order, the
// order in which the texels come out of their pairs (pixelsOfPairs) and widen (mixHalf):
// 0, 1 | 4, 5 in the low half of each 128-bit lane, 2, 3 | 6, 7 in the high.
constexpr int kLaneOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};

// The eight pixels' 32-bit depths from two vectors of four 48-bit fixed-point depths, each
// shifted right as the SSE2 form shifts it: the low 32 bits of the shifted value (for a
// shift of 32 or less an arithmetic and a logical shift leave them alike).
LV_AVX2_STEP __m256i depthsOf(__m256i zLow, __m256i zHigh, __m128i shift) {
  const __m256 a = _mm256_castsi256_ps(_mm256_srl_epi64(zLow, shift));
  const __m256 b = _mm256_castsi256_ps(_mm256_srl_epi64(zHigh, shift));
  // Lane by lane: z0 z1 z4 z5 | z2 z3 z6 z7, then the quarters put in order.
  const __m256i mixed = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  return _mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0));
}

// One texel row's left and right texels weighted across by g = 256 - f and f (or two rows'
// results down), shifted as bilinearPair shifts them: every product and sum stays below
// 2^16, so 16-bit lanes hold them exactly.
LV_AVX2_STEP __m256i mixLanes(__m256i a, __m256i b, __m256i g, __m256i f) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

// Each pixel's weight f (bits 8-15 of its coordinate) in both 16-bit halves of its lane.
LV_AVX2_STEP __m256i weightsOf(__m256i coordinate) {
  const __m256i f = _mm256_and_si256(_mm256_srli_epi32(coordinate, 8), _mm256_set1_epi32(255));
  return _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
}

// Half of the group's samples in 16-bit channel lanes: the low (High false) or high 64 bits
// of each 128-bit lane's texels widened, each pixel's weights spread over its four channels
// the same way.
template <bool High>
LV_AVX2_STEP __m256i mixHalf(__m256i topLeft, __m256i topRight, __m256i bottomLeft, __m256i bottomRight, __m256i fx,
                             __m256i fy) {
  const __m256i zero = _mm256_setzero_si256(), k256 = _mm256_set1_epi16(256);
  const __m256i wx = High ? _mm256_unpackhi_epi32(fx, fx) : _mm256_unpacklo_epi32(fx, fx);
  const __m256i wy = High ? _mm256_unpackhi_epi32(fy, fy) : _mm256_unpacklo_epi32(fy, fy);
  const __m256i gx = _mm256_sub_epi16(k256, wx), gy = _mm256_sub_epi16(k256, wy);
  const __m256i tl = High ? _mm256_unpackhi_epi8(topLeft, zero) : _mm256_unpacklo_epi8(topLeft, zero);
  const __m256i tr = High ? _mm256_unpackhi_epi8(topRight, zero) : _mm256_unpacklo_epi8(topRight, zero);
  const __m256i bl = High ? _mm256_unpackhi_epi8(bottomLeft, zero) : _mm256_unpacklo_epi8(bottomLeft, zero);
  const __m256i br = High ? _mm256_unpackhi_epi8(bottomRight, zero) : _mm256_unpacklo_epi8(bottomRight, zero);
  return mixLanes(mixLanes(tl, tr, gx, wx), mixLanes(bl, br, gx, wx), gy, wy);
}

// The texels at a row's eight indices (in lane order) as side-by-side pairs, one 64-bit
// load a pixel: the left texels come back in lanes, and the right ones.
LV_AVX2_STEP void pixelsOfPairs(const uint32_t* texels, const uint32_t* index, __m256i& left, __m256i& right) {
  auto pair = [texels](uint32_t i) LV_INLINE_LAMBDA {
    long long p;
    std::memcpy(&p, texels + i, 8);
    return p;
  };
  // The shuffles take two texels of each 128-bit half from each vector: first holds lanes
  // 0, 1, 4, 5, second lanes 2, 3, 6, 7.
  const __m256 first = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(index[0]), pair(index[1]), pair(index[4]), pair(index[5])));
  const __m256 second = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(index[2]), pair(index[3]), pair(index[6]), pair(index[7])));
  left = _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
  right = _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The group's bilinear samples as bilinearPair works them out, packed as 0xAARRGGBB in
// pixel order: x and y the low 32 bits of each pixel's coordinates (in lane order), already
// half a texel back.
LV_AVX2_STEP __m256i bilinearEight(const PowerOfTwoLevel& level, __m256i x, __m256i y) {
  const __m256i maskX = _mm256_set1_epi32(static_cast<int>(level.maskX));
  const __m256i maskY = _mm256_set1_epi32(static_cast<int>(level.maskY));
  const __m256i one = _mm256_set1_epi32(1);
  const __m128i rowShift = _mm_cvtsi32_si128(level.rowShift);
  const __m256i xa = _mm256_and_si256(_mm256_srli_epi32(x, 16), maskX);
  const __m256i ya = _mm256_and_si256(_mm256_srli_epi32(y, 16), maskY);
  const __m256i yb = _mm256_and_si256(_mm256_add_epi32(ya, one), maskY);
  const __m256i rowA = _mm256_sll_epi32(ya, rowShift), rowB = _mm256_sll_epi32(yb, rowShift);
  __m256i topLeft, topRight, bottomLeft, bottomRight;
  const __m256i wraps = _mm256_cmpeq_epi32(xa, maskX);
  if (_mm256_testz_si256(wraps, wraps)) {
    // Every pixel's right texel follows its left one in memory.
    alignas(32) uint32_t top[8], bottom[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(top), _mm256_add_epi32(rowA, xa));
    _mm256_store_si256(reinterpret_cast<__m256i*>(bottom), _mm256_add_epi32(rowB, xa));
    pixelsOfPairs(level.texels, top, topLeft, topRight);
    pixelsOfPairs(level.texels, bottom, bottomLeft, bottomRight);
  } else {
    // A right texel wraps round to the row's start: four single taps.
    const __m256i xb = _mm256_and_si256(_mm256_add_epi32(xa, one), maskX);
    const int* texels = reinterpret_cast<const int*>(level.texels);
    topLeft = _mm256_i32gather_epi32(texels, _mm256_add_epi32(rowA, xa), 4);
    topRight = _mm256_i32gather_epi32(texels, _mm256_add_epi32(rowA, xb), 4);
    bottomLeft = _mm256_i32gather_epi32(texels, _mm256_add_epi32(rowB, xa), 4);
    bottomRight = _mm256_i32gather_epi32(texels, _mm256_add_epi32(rowB, xb), 4);
  }
  const __m256i fx = weightsOf(x), fy = weightsOf(y);
  const __m256i low = mixHalf<false>(topLeft, topRight, bottomLeft, bottomRight, fx, fy);
  const __m256i high = mixHalf<true>(topLeft, topRight, bottomLeft, bottomRight, fx, fy);
  // Bytes of pixels 0, 1, 4, 5 | 2, 3, 6, 7, then the quarters put in order.
  return _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), _MM_SHUFFLE(3, 1, 2, 0));
}

// toFixed(c, period) of four lanes, period a power of two of at most 65536 texels, as the
// low 32 bits (toFixed's value is below period << 16 <= 2^32). In doubles every step is
// exact: the scaling by 2^16, the floor, and bringing the integer into [0, period << 16) by
// taking off whole periods (a division by a power of two, a floor and a product).
LV_AVX2_STEP __m128i fixedOfFour(__m128 c, double span) {
  const __m256d fixed = _mm256_floor_pd(_mm256_mul_pd(_mm256_cvtps_pd(c), _mm256_set1_pd(65536.0)));
  const __m256d periods = _mm256_floor_pd(_mm256_mul_pd(fixed, _mm256_set1_pd(1.0 / span)));
  const __m256d wrapped = _mm256_sub_pd(fixed, _mm256_mul_pd(periods, _mm256_set1_pd(span)));
  // [0, 2^32) moved into int32's range and back, as the conversion takes signed values.
  const __m128i low = _mm256_cvttpd_epi32(_mm256_sub_pd(wrapped, _mm256_set1_pd(2147483648.0)));
  return _mm_xor_si128(low, _mm_set1_epi32(static_cast<int>(0x80000000u)));
}

// toFixed(c, period) of eight lanes; coordinates outside +-2^22 texels (and NaNs) give 0.
LV_AVX2_STEP __m256i fixedOf(__m256 c, uint32_t period) {
  const double span = static_cast<double>(uint64_t{period} << 16);
  const __m256i fixed = _mm256_set_m128i(fixedOfFour(_mm256_extractf128_ps(c, 1), span),
                                         fixedOfFour(_mm256_castps256_ps128(c), span));
  const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(c, _mm256_set1_ps(-4194304.0f), _CMP_GT_OQ),
                                      _mm256_cmp_ps(c, _mm256_set1_ps(4194304.0f), _CMP_LT_OQ));
  return _mm256_and_si256(fixed, _mm256_castps_si256(inside));
}

// clampStep(step * 65536) of four lanes; the clamped value (at most 2^25 either way)
// truncates into 32 bits.
LV_AVX2_STEP __m128i stepOfFour(__m128 step) {
  constexpr double limit = 33554432.0;
  const __m256d scaled = _mm256_mul_pd(_mm256_cvtps_pd(step), _mm256_set1_pd(65536.0));
  return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(scaled, _mm256_set1_pd(-limit)), _mm256_set1_pd(limit)));
}

// The steps of eight lanes, 0 where the step is not finite.
LV_AVX2_STEP __m256i stepOf(__m256 step) {
  const __m256i steps = _mm256_set_m128i(stepOfFour(_mm256_extractf128_ps(step, 1)), stepOfFour(_mm256_castps256_ps128(step)));
  const __m256 magnitude = _mm256_and_ps(step, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)));
  const __m256 finite = _mm256_cmp_ps(magnitude, _mm256_set1_ps(INFINITY), _CMP_LT_OQ);
  return _mm256_and_si256(steps, _mm256_castps_si256(finite));
}

}  // namespace

LV_AVX2 void runStartsAvx2(const TextureWalk& walk, int64_t first, int count, RunStart* starts) {
  const __m256 index = _mm256_cvtepi32_ps(_mm256_add_epi32(
      _mm256_set1_epi32(static_cast<int>(first)), _mm256_setr_epi32(0, 16, 32, 48, 64, 80, 96, 112)));
  // TextureWalk::exact's sums and products, operand for operand.
  const __m256 qdx = _mm256_set1_ps(walk.qdx), udx = _mm256_set1_ps(walk.udx), vdx = _mm256_set1_ps(walk.vdx);
  const __m256 q = _mm256_add_ps(_mm256_set1_ps(walk.q0), _mm256_mul_ps(qdx, index));
  const __m256 reciprocal = _mm256_div_ps(_mm256_set1_ps(1.0f), q);
  const __m256 w = _mm256_andnot_ps(_mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_EQ_OQ), reciprocal);
  const __m256 u = _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(walk.u0), _mm256_mul_ps(udx, index)), w);
  const __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(walk.v0), _mm256_mul_ps(vdx, index)), w);
  const __m256 dudx = _mm256_mul_ps(_mm256_sub_ps(udx, _mm256_mul_ps(u, qdx)), w);
  const __m256 dvdx = _mm256_mul_ps(_mm256_sub_ps(vdx, _mm256_mul_ps(v, qdx)), w);
  alignas(32) uint32_t fixedU[8], fixedV[8];
  alignas(32) int32_t stepU[8], stepV[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(fixedU), fixedOf(u, walk.width));
  _mm256_store_si256(reinterpret_cast<__m256i*>(fixedV), fixedOf(v, walk.height));
  _mm256_store_si256(reinterpret_cast<__m256i*>(stepU), stepOf(dudx));
  _mm256_store_si256(reinterpret_cast<__m256i*>(stepV), stepOf(dvdx));
  for (int k = 0; k < count; ++k)
    starts[k] = RunStart{int64_t{fixedU[k]} - 32768, int64_t{fixedV[k]} - 32768, stepU[k], stepV[k]};
}

namespace {

// One run of n pixels (at most 16) from u, v, z, colour cp and depth zp on, all three
// advanced past it.
LV_AVX2_STEP void drawRun(const PowerOfTwoLevel& level, int shift, int64_t n, int64_t u, int64_t v, int64_t du,
                          int64_t dv, int64_t& zRef, int64_t zStep, uint8_t*& cpRef, uint8_t*& zpRef) {
  const int64_t z = zRef;
  uint8_t* const cp = cpRef;
  uint8_t* const zp = zpRef;
  const __m256i pixel = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lanePixel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneOrder));
  // The coordinates' low 32 bits: adding modulo 2^32 gives exactly the low bits of the
  // 64-bit sums, and those hold the texel and the weight (avx2RunFits).
  __m256i x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)),
                               _mm256_mullo_epi32(lanePixel, _mm256_set1_epi32(static_cast<int>(du))));
  __m256i y = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                               _mm256_mullo_epi32(lanePixel, _mm256_set1_epi32(static_cast<int>(dv))));
  const __m256i stepX = _mm256_set1_epi32(static_cast<int>(8 * du)), stepY = _mm256_set1_epi32(static_cast<int>(8 * dv));
  __m256i zLow = _mm256_setr_epi64x(z, z + zStep, z + 2 * zStep, z + 3 * zStep);
  __m256i zHigh = _mm256_add_epi64(zLow, _mm256_set1_epi64x(4 * zStep));
  const __m256i stepZ = _mm256_set1_epi64x(8 * zStep);
  const __m128i depthShift = _mm_cvtsi32_si128(shift);
  const __m256i rgbMask = _mm256_set1_epi32(0x00FFFFFF);
  // The depth and colour rows a few runs ahead, which the stores and the depth test reach next.
  _mm_prefetch(reinterpret_cast<const char*>(zp) + 512, _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(cp) + 512, _MM_HINT_T0);
  for (int64_t i = 0; i < n; i += 8) {
    const int64_t rest = n - i;
    // The lanes of pixels in the run; the last group may hold fewer than eight.
    const __m256i inRun = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(rest < 8 ? rest : 8)), pixel);
    const __m256i depths = depthsOf(zLow, zHigh, depthShift);
    int* const colourAt = reinterpret_cast<int*>(cp + 4 * i);
    int* const depthAt = reinterpret_cast<int*>(zp + 4 * i);
    const __m256i stored = rest >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depthAt))
                                     : _mm256_maskload_epi32(depthAt, inRun);
    // LESSEQUAL on unsigned depths: the depth is the smaller of the two.
    const __m256i passes = _mm256_cmpeq_epi32(_mm256_min_epu32(depths, stored), depths);
    const __m256i drawn = _mm256_and_si256(passes, inRun);
    const int drawnBits = _mm256_movemask_ps(_mm256_castsi256_ps(drawn));
    if (drawnBits != 0) {
      const __m256i colours = _mm256_and_si256(bilinearEight(level, x, y), rgbMask);
      if (drawnBits == 0xFF) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colourAt), colours);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(depthAt), depths);
      } else {
        _mm256_maskstore_epi32(colourAt, drawn, colours);
        _mm256_maskstore_epi32(depthAt, drawn, depths);
      }
    }
    x = _mm256_add_epi32(x, stepX), y = _mm256_add_epi32(y, stepY);
    zLow = _mm256_add_epi64(zLow, stepZ), zHigh = _mm256_add_epi64(zHigh, stepZ);
  }
  zRef = z + n * zStep;
  cpRef = cp + 4 * n;
  zpRef = zp + 4 * n;
}

}  // namespace

LV_AVX2 void whiteBilinearRunsAvx2(const PowerOfTwoLevel& level, int shift, const RunStart* starts, int runs,
                                   int64_t pixels, int64_t& zRef, int64_t zStep, uint8_t*& cpRef, uint8_t*& zpRef) {
  // In locals for the loop: the stores could alias the caller's variables as far as the
  // compiler knows.
  int64_t z = zRef;
  uint8_t* cp = cpRef;
  uint8_t* zp = zpRef;
  for (int k = 0; k < runs; ++k) {
    const RunStart& r = starts[k];
    const int64_t n = pixels - 16 * k < 16 ? pixels - 16 * k : 16;
    drawRun(level, shift, n, r.u, r.v, r.du, r.dv, z, zStep, cp, zp);
  }
  zRef = z, cpRef = cp, zpRef = zp;
}

bool avx2RunFits(const PowerOfTwoLevel& level) {
  const uint64_t texels = (uint64_t{level.maskX} + 1) * (uint64_t{level.maskY} + 1);
  return level.maskX <= 0xFFFF && level.maskY <= 0xFFFF && texels <= (uint64_t{1} << 31);
}

bool avx2Runs() {
  static const bool machineHasAvx2 = __builtin_cpu_supports("avx2");
  return machineHasAvx2 && avx2Allowed.load(std::memory_order_relaxed);
}

void setAvx2Runs(bool allowed) { avx2Allowed.store(allowed, std::memory_order_relaxed); }

}  // namespace lv::dd::raster
