// The two passes of a seam score in the AVX-512 form: thirty-two 16-bit lanes to a
// vector, a block of 32 pixels (96 bytes) in three vectors. Against the AVX2 form it
// halves the vector steps of the first pass, and the second pass takes each pixel's
// largest channel from three vectors of one channel each (its pixels' red, green and
// blue, gathered by two lane permutes a channel) instead of shifting every vector twice
// and masking all lanes but those where a pixel starts. A row's last pixels are read
// with masked loads, which touch no byte outside the mask: no copies, no reading ahead.
// The sums are integers: every form gives the same numbers to the last bit.
#include "panorama/stitch_seamrow512.h"

// GCC 12's headers give their "undefined" vectors (the unused inputs of the unmasked
// AVX-512 conversions) a self-initialised value, which its own uninitialised-use warning
// then reports at every such call.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#define LV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
// The per-block steps go inline into the band loops, so that the vector sums stay in
// registers.
#define LV_AVX512_BLOCK __attribute__((target("avx512f,avx512bw,avx512vl"), always_inline)) inline

namespace {

constexpr int kBlockPixels = 32;
constexpr int kBlockBytes = 3 * kBlockPixels;
// Per-lane differences of a and b (at most 255 each) stay inside 16 bits for this many
// blocks.
constexpr int kBlocksPer16BitFlush = 128;
// The 32-bit lanes of the first pass gain at most 128 x 255 per 16-bit flush.
constexpr int kFlushesPer32BitFlush = 1 << 15;
// A 32-bit lane of the second pass gains at most 2 x 510 x 510 per block.
constexpr int kBlocksPerTotalFlush = 2048;

// The 16-bit differences a - b of a block's 96 bytes; lane l of vector i holds byte
// 32 i + l, whose channel is (32 i + l) % 3.
struct BlockDifference {
  __m512i v0, v1, v2;
};

LV_AVX512_BLOCK __m512i widen(const uint8_t* p) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

LV_AVX512_BLOCK __m512i widenMasked(const uint8_t* p, __mmask32 bytes) {
  return _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(bytes, p));
}

LV_AVX512_BLOCK BlockDifference blockDifference(const uint8_t* a, const uint8_t* b) {
  return {_mm512_sub_epi16(widen(a), widen(b)), _mm512_sub_epi16(widen(a + 32), widen(b + 32)),
          _mm512_sub_epi16(widen(a + 64), widen(b + 64))};
}

// The mask of the bytes of 32-byte chunk `chunk` that lie among the first `bytes`.
constexpr __mmask32 chunkMask(int bytes, int chunk) {
  const int inside = bytes - 32 * chunk;
  return inside >= 32 ? ~__mmask32{0} : inside <= 0 ? __mmask32{0} : (__mmask32{1} << inside) - 1;
}

// A row's last pixels that do not fill a block: the missing pixels read as zero in both
// a and b, so they add nothing to the sums; the total masks them out.
LV_AVX512_BLOCK BlockDifference tailDifference(const uint8_t* a, const uint8_t* b, int pixels) {
  const int bytes = 3 * pixels;
  const __mmask32 m0 = chunkMask(bytes, 0), m1 = chunkMask(bytes, 1), m2 = chunkMask(bytes, 2);
  return {_mm512_sub_epi16(widenMasked(a, m0), widenMasked(b, m0)),
          _mm512_sub_epi16(widenMasked(a + 32, m1), widenMasked(b + 32, m1)),
          _mm512_sub_epi16(widenMasked(a + 64, m2), widenMasked(b + 64, m2))};
}

// Runs a pass over every block of a band; the tail of each row is a block of its own
// pixels.
template <class Pass>
LV_AVX512_BLOCK void overBand(const SeamSpan* spans, int count, Pass& pass) {
  for (int s = 0; s < count; ++s) {
    const uint8_t *a = spans[s].a, *b = spans[s].b;
    if (Pass::kPrefetch && s + kSeamPrefetchRows < count) prefetchSeamSpan(spans[s + kSeamPrefetchRows]);
    const int blocks = spans[s].pixels / kBlockPixels;
    for (int k = 0; k < blocks; ++k, a += kBlockBytes, b += kBlockBytes) pass.add(blockDifference(a, b));
    if (const int rest = spans[s].pixels - blocks * kBlockPixels; rest > 0)
      pass.addTail(tailDifference(a, b, rest), rest);
  }
}

// The first pass: 16-bit lane sums, carried from row to row (every row starts at a
// pixel, so a lane keeps its channel), widened into 32-bit lanes before they could
// overflow and added up per channel at the end.
struct SumPass {
  static constexpr bool kPrefetch = true;  // asks for rows ahead (kSeamPrefetchRows)
  __m512i acc0, acc1, acc2;
  // 32-bit lane j of wide[k] holds byte 16 k + j of a block, channel (16 k + j) % 3.
  __m512i wide[6];
  int pending = 0, flushes = 0;
  int64_t* sum;

  LV_AVX512_BLOCK explicit SumPass(int64_t* into) : sum(into) {
    acc0 = acc1 = acc2 = _mm512_setzero_si512();
    for (__m512i& w : wide) w = _mm512_setzero_si512();
  }
  LV_AVX512_BLOCK void add(const BlockDifference& d) {
    acc0 = _mm512_add_epi16(acc0, d.v0);
    acc1 = _mm512_add_epi16(acc1, d.v1);
    acc2 = _mm512_add_epi16(acc2, d.v2);
    if (++pending == kBlocksPer16BitFlush) widenSums();
  }
  LV_AVX512_BLOCK void addTail(const BlockDifference& d, int) { add(d); }
  LV_AVX512_BLOCK void widenInto(int k, __m512i acc) {
    wide[2 * k] = _mm512_add_epi32(wide[2 * k], _mm512_cvtepi16_epi32(_mm512_castsi512_si256(acc)));
    wide[2 * k + 1] = _mm512_add_epi32(wide[2 * k + 1], _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(acc, 1)));
  }
  LV_AVX512_BLOCK void widenSums() {
    widenInto(0, acc0);
    widenInto(1, acc1);
    widenInto(2, acc2);
    acc0 = acc1 = acc2 = _mm512_setzero_si512();
    pending = 0;
    if (++flushes == kFlushesPer32BitFlush) addUp();
  }
  LV_AVX512_BLOCK void addUp() {
    alignas(64) int32_t lanes[6 * 16];
    for (int k = 0; k < 6; ++k) {
      _mm512_store_si512(reinterpret_cast<__m512i*>(lanes + 16 * k), wide[k]);
      wide[k] = _mm512_setzero_si512();
    }
    for (int p = 0; p < 6 * 16; ++p) sum[p % 3] += lanes[p];
    flushes = 0;
  }
};

// Lane permutes that gather channel c of a block's 32 pixels (lane 3 p + c of the
// block's 96 lanes) into lane p: from the first two vectors where 3 p + c < 64, from the
// third (under the mask) where it is not.
struct ChannelGather {
  __m512i fromFirstTwo, fromThird;
  __mmask32 third;
};

LV_AVX512 ChannelGather makeGather(int c) {
  alignas(64) int16_t first[kBlockPixels], last[kBlockPixels];
  __mmask32 third = 0;
  for (int p = 0; p < kBlockPixels; ++p) {
    const int lane = 3 * p + c;
    first[p] = static_cast<int16_t>(lane < 64 ? lane : 0);
    last[p] = static_cast<int16_t>(lane < 64 ? 0 : lane - 64);
    if (lane >= 64) third |= __mmask32{1} << p;
  }
  return {_mm512_load_si512(first), _mm512_load_si512(last), third};
}

LV_AVX512_BLOCK __m512i gather(const ChannelGather& g, const BlockDifference& d) {
  const __m512i two = _mm512_permutex2var_epi16(d.v0, g.fromFirstTwo, d.v1);
  return _mm512_mask_permutexvar_epi16(two, g.third, g.fromThird, d.v2);
}

LV_AVX512_BLOCK __m512i addLanes64(__m512i acc32) {
  return _mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(acc32)),
                          _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(acc32, 1)));
}

// The second pass: squares of each pixel's largest |a - b - mean| over its channels.
struct TotalPass {
  static constexpr bool kPrefetch = false;
  ChannelGather red, green, blue;
  __m512i meanRed, meanGreen, meanBlue;
  __m512i acc, total;
  int pending = 0;

  LV_AVX512_BLOCK explicit TotalPass(const int32_t mean[3])
      : red(makeGather(0)), green(makeGather(1)), blue(makeGather(2)) {
    meanRed = _mm512_set1_epi16(static_cast<int16_t>(mean[0]));
    meanGreen = _mm512_set1_epi16(static_cast<int16_t>(mean[1]));
    meanBlue = _mm512_set1_epi16(static_cast<int16_t>(mean[2]));
    acc = total = _mm512_setzero_si512();
  }
  // Lane p: the largest |a - b - mean| over pixel p's channels (0 .. 510: it fits a
  // signed 16-bit lane).
  LV_AVX512_BLOCK __m512i largest(const BlockDifference& d) const {
    const __m512i r = _mm512_abs_epi16(_mm512_sub_epi16(gather(red, d), meanRed));
    const __m512i g = _mm512_abs_epi16(_mm512_sub_epi16(gather(green, d), meanGreen));
    const __m512i b = _mm512_abs_epi16(_mm512_sub_epi16(gather(blue, d), meanBlue));
    return _mm512_max_epi16(r, _mm512_max_epi16(g, b));
  }
  LV_AVX512_BLOCK void addSquares(__m512i m) {
    acc = _mm512_add_epi32(acc, _mm512_madd_epi16(m, m));
    if (++pending == kBlocksPerTotalFlush) {
      total = _mm512_add_epi64(total, addLanes64(acc));
      acc = _mm512_setzero_si512();
      pending = 0;
    }
  }
  LV_AVX512_BLOCK void add(const BlockDifference& d) { addSquares(largest(d)); }
  LV_AVX512_BLOCK void addTail(const BlockDifference& d, int pixels) {
    addSquares(_mm512_maskz_mov_epi16((__mmask32{1} << pixels) - 1, largest(d)));
  }
  LV_AVX512_BLOCK int64_t result() const { return _mm512_reduce_add_epi64(_mm512_add_epi64(total, addLanes64(acc))); }
};

}  // namespace

LV_AVX512 void avx512BandSums(const SeamSpan* spans, int count, int64_t sum[3]) {
  SumPass pass(sum);
  overBand(spans, count, pass);
  pass.widenSums();
  pass.addUp();
}

LV_AVX512 int64_t avx512BandTotal(const SeamSpan* spans, int count, const int32_t mean[3]) {
  TotalPass pass(mean);
  overBand(spans, count, pass);
  return pass.result();
}

bool avx512SeamKernelRuns() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl");
}
