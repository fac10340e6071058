// The two passes of a seam score over the rows of its band, in a plain form and in
// vector forms (SSE2, and AVX2 where the processor has it). Both passes are integer
// sums, so every form gives the same numbers to the last bit; the plain form is the
// reference the vector forms are tested against.
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "panorama/stitch.h"

namespace {

// Sixteen pixels, 48 bytes: the shortest run whose byte lanes repeat their channels.
constexpr int kBlockPixels = 16;
constexpr int kBlockBytes = 3 * kBlockPixels;
// Per-lane differences of a and b stay inside 16 bits for this many blocks.
constexpr int kBlocksPerFlush = 128;

void plainSums(const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]) {
  for (int s = 0; s < pixels; ++s, a += 3, b += 3)
    for (int c = 0; c < 3; ++c) sum[c] += a[c] - b[c];
}

int64_t plainTotal(const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]) {
  int64_t total = 0;
  for (int s = 0; s < pixels; ++s, a += 3, b += 3) {
    int32_t d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c] - mean[c]));
    total += d * d;
  }
  return total;
}

// The 48 16-bit lanes of a block as six vectors; lane p holds byte p of the block,
// whose channel is p % 3.
struct Lanes {
  __m128i v[6];
};

Lanes widenDifference(const uint8_t* a, const uint8_t* b) {
  const __m128i zero = _mm_setzero_si128();
  Lanes d;
  for (int i = 0; i < 3; ++i) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * i));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
    d.v[2 * i] = _mm_sub_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
    d.v[2 * i + 1] = _mm_sub_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
  }
  return d;
}

// Adds 16-bit lanes, byte p of the block going to channel p % 3.
void addLanes(const __m128i* v, int count, int64_t sum[3]) {
  alignas(16) int16_t lanes[8];
  for (int k = 0; k < count; ++k) {
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v[k]);
    for (int l = 0; l < 8; ++l) sum[(8 * k + l) % 3] += lanes[l];
  }
}

void sse2Sums(const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]) {
  const int blocks = pixels / kBlockPixels;
  for (int done = 0; done < blocks;) {
    const int run = std::min(kBlocksPerFlush, blocks - done);
    __m128i acc[6];
    for (__m128i& v : acc) v = _mm_setzero_si128();
    for (int k = 0; k < run; ++k, a += kBlockBytes, b += kBlockBytes) {
      Lanes d = widenDifference(a, b);
      for (int i = 0; i < 6; ++i) acc[i] = _mm_add_epi16(acc[i], d.v[i]);
    }
    addLanes(acc, 6, sum);
    done += run;
  }
  plainSums(a, b, pixels - blocks * kBlockPixels, sum);
}

// Lane l of the result is lane l + shift of the pair (v, next).
template <int shift>
__m128i laneShift(__m128i v, __m128i next) {
  return _mm_or_si128(_mm_srli_si128(v, 2 * shift), _mm_slli_si128(next, 16 - 2 * shift));
}

int64_t sse2Total(const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]) {
  // The mean and the mask of the lanes where a pixel starts, per vector of a block.
  __m128i means[6], starts[6];
  for (int k = 0; k < 6; ++k) {
    alignas(16) int16_t m[8], s[8];
    for (int l = 0; l < 8; ++l) {
      m[l] = static_cast<int16_t>(mean[(8 * k + l) % 3]);
      s[l] = (8 * k + l) % 3 == 0 ? -1 : 0;
    }
    means[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
    starts[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(s));
  }
  const int blocks = pixels / kBlockPixels;
  int64_t total = 0;
  __m128i acc = _mm_setzero_si128();
  for (int k = 0; k < blocks; ++k, a += kBlockBytes, b += kBlockBytes) {
    Lanes d = widenDifference(a, b);
    // |a - b - mean| lies in 0 .. 510: it fits a signed 16-bit lane.
    for (int i = 0; i < 6; ++i) {
      __m128i e = _mm_sub_epi16(d.v[i], means[i]);
      d.v[i] = _mm_max_epi16(e, _mm_sub_epi16(_mm_setzero_si128(), e));
    }
    for (int i = 0; i < 6; ++i) {
      const __m128i next = i < 5 ? d.v[i + 1] : _mm_setzero_si128();
      __m128i m = _mm_max_epi16(d.v[i], _mm_max_epi16(laneShift<1>(d.v[i], next), laneShift<2>(d.v[i], next)));
      // Squares of the pixels' largest channel differences, in pairs of lanes of which
      // at most one starts a pixel.
      acc = _mm_add_epi32(acc, _mm_madd_epi16(m, _mm_and_si128(m, starts[i])));
    }
    // Each 32-bit lane gains at most 4 x 510 x 510 per block.
    if ((k & 511) == 511) {
      alignas(16) int32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
      total += int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
      acc = _mm_setzero_si128();
    }
  }
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  total += int64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
  return total + plainTotal(a, b, pixels - blocks * kBlockPixels, mean);
}

// The same passes, sixteen 16-bit lanes to a vector: a block is three vectors.
#define LV_AVX2 __attribute__((target("avx2")))
// The per-block steps go inline into the band loops: called, they pass their vector
// sums through memory at every block.
#define LV_AVX2_BLOCK __attribute__((target("avx2"), always_inline)) inline

LV_AVX2_BLOCK __m256i widen(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// A row's last pixels that do not fill a block, copied into a zeroed block: equal bytes
// in a and b add nothing to the sums, and the total masks the pixels out.
struct TailBlock {
  alignas(32) uint8_t a[kBlockBytes] = {};
  alignas(32) uint8_t b[kBlockBytes] = {};
  TailBlock(const uint8_t* rowA, const uint8_t* rowB, int pixels) {
    std::memcpy(a, rowA, 3 * static_cast<size_t>(pixels));
    std::memcpy(b, rowB, 3 * static_cast<size_t>(pixels));
  }
};

// The first pass over a whole band: the 16-bit lane sums carry from row to row (every row
// starts at a pixel, so a lane keeps its channel) and are added up only when they could
// overflow, not once per row.
struct SumLanes {
  __m256i acc[3];
  int pending = 0;
};

LV_AVX2 void flushSums(SumLanes& lanes, int64_t sum[3]) {
  alignas(32) __m128i halves[6];
  for (int i = 0; i < 3; ++i) {
    halves[2 * i] = _mm256_castsi256_si128(lanes.acc[i]);
    halves[2 * i + 1] = _mm256_extracti128_si256(lanes.acc[i], 1);
    lanes.acc[i] = _mm256_setzero_si256();
  }
  addLanes(halves, 6, sum);
  lanes.pending = 0;
}

LV_AVX2_BLOCK void sumBlock(const uint8_t* a, const uint8_t* b, SumLanes& lanes, int64_t sum[3]) {
  for (int i = 0; i < 3; ++i)
    lanes.acc[i] = _mm256_add_epi16(lanes.acc[i], _mm256_sub_epi16(widen(a + 16 * i), widen(b + 16 * i)));
  if (++lanes.pending == kBlocksPerFlush) flushSums(lanes, sum);
}

LV_AVX2 void avx2BandSums(const SeamSpan* spans, int count, int64_t sum[3]) {
  SumLanes lanes;
  for (__m256i& v : lanes.acc) v = _mm256_setzero_si256();
  for (int s = 0; s < count; ++s) {
    const uint8_t *a = spans[s].a, *b = spans[s].b;
    const int blocks = spans[s].pixels / kBlockPixels;
    for (int k = 0; k < blocks; ++k, a += kBlockBytes, b += kBlockBytes) sumBlock(a, b, lanes, sum);
    if (const int rest = spans[s].pixels - blocks * kBlockPixels; rest > 0) {
      const TailBlock tail(a, b, rest);
      sumBlock(tail.a, tail.b, lanes, sum);
    }
  }
  if (lanes.pending > 0) flushSums(lanes, sum);
}

// The second pass's constants for a band: the mean per lane, and the mask of the lanes
// where a pixel starts, for a whole block and for blocks of 1 to 15 pixels.
struct TotalMasks {
  __m256i means[3];
  alignas(32) int16_t starts[kBlockPixels][kBlockBytes];  // [pixels in the block % 16]
};

LV_AVX2 void fillTotalMasks(TotalMasks& masks, const int32_t mean[3]) {
  alignas(32) int16_t m[kBlockBytes];
  for (int p = 0; p < kBlockBytes; ++p) m[p] = static_cast<int16_t>(mean[p % 3]);
  for (int i = 0; i < 3; ++i) masks.means[i] = _mm256_load_si256(reinterpret_cast<const __m256i*>(m + 16 * i));
  for (int pixels = 0; pixels < kBlockPixels; ++pixels)
    for (int p = 0; p < kBlockBytes; ++p)
      masks.starts[pixels][p] = p % 3 == 0 && (pixels == 0 || p / 3 < pixels) ? -1 : 0;
}

// Lane l of the result: the largest of lanes l, l + 1 and l + 2 of the pair (v, next).
LV_AVX2_BLOCK __m256i largestOfThree(__m256i v, __m256i next) {
  // The upper half of this vector and the lower half of the next, so that the lane
  // shifts cross the middle of the vector.
  const __m256i across = _mm256_permute2x128_si256(v, next, 0x21);
  return _mm256_max_epi16(v, _mm256_max_epi16(_mm256_alignr_epi8(across, v, 2), _mm256_alignr_epi8(across, v, 4)));
}

LV_AVX2_BLOCK __m256i absDifference(const uint8_t* a, const uint8_t* b, __m256i mean) {
  // |a - b - mean| lies in 0 .. 510: it fits a signed 16-bit lane.
  return _mm256_abs_epi16(_mm256_sub_epi16(_mm256_sub_epi16(widen(a), widen(b)), mean));
}

// Squares of the block's pixels' largest channel differences, in pairs of lanes of which
// at most one starts a pixel; starts masks the lanes to count.
LV_AVX2_BLOCK __m256i totalBlock(const uint8_t* a, const uint8_t* b, const TotalMasks& masks, const int16_t* starts,
                           __m256i acc) {
  const __m256i e0 = absDifference(a, b, masks.means[0]);
  const __m256i e1 = absDifference(a + 16, b + 16, masks.means[1]);
  const __m256i e2 = absDifference(a + 32, b + 32, masks.means[2]);
  const __m256i m0 = largestOfThree(e0, e1);
  const __m256i m1 = largestOfThree(e1, e2);
  const __m256i m2 = largestOfThree(e2, _mm256_setzero_si256());
  const __m256i* s = reinterpret_cast<const __m256i*>(starts);
  acc = _mm256_add_epi32(acc, _mm256_madd_epi16(m0, _mm256_and_si256(m0, _mm256_load_si256(s))));
  acc = _mm256_add_epi32(acc, _mm256_madd_epi16(m1, _mm256_and_si256(m1, _mm256_load_si256(s + 1))));
  return _mm256_add_epi32(acc, _mm256_madd_epi16(m2, _mm256_and_si256(m2, _mm256_load_si256(s + 2))));
}

LV_AVX2 int64_t addLanes32(__m256i acc) {
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  int64_t total = 0;
  for (int32_t v : lanes) total += v;
  return total;
}

// Each 32-bit lane gains at most 3 x 510 x 510 per block: 512 blocks stay below 2^31.
constexpr int kBlocksPer32BitFlush = 512;

struct TotalLanes {
  __m256i acc;
  int pending = 0;
  int64_t total = 0;
};

LV_AVX2_BLOCK void countBlock(const uint8_t* a, const uint8_t* b, const TotalMasks& masks, const int16_t* starts,
                        TotalLanes& lanes) {
  lanes.acc = totalBlock(a, b, masks, starts, lanes.acc);
  if (++lanes.pending == kBlocksPer32BitFlush) {
    lanes.total += addLanes32(lanes.acc);
    lanes.acc = _mm256_setzero_si256();
    lanes.pending = 0;
  }
}

LV_AVX2 int64_t avx2BandTotal(const SeamSpan* spans, int count, const int32_t mean[3]) {
  TotalMasks masks;
  fillTotalMasks(masks, mean);
  TotalLanes lanes;
  lanes.acc = _mm256_setzero_si256();
  for (int s = 0; s < count; ++s) {
    const uint8_t *a = spans[s].a, *b = spans[s].b;
    const int blocks = spans[s].pixels / kBlockPixels;
    for (int k = 0; k < blocks; ++k, a += kBlockBytes, b += kBlockBytes) countBlock(a, b, masks, masks.starts[0], lanes);
    if (const int rest = spans[s].pixels - blocks * kBlockPixels; rest > 0) {
      const TailBlock tail(a, b, rest);
      countBlock(tail.a, tail.b, masks, masks.starts[rest], lanes);
    }
  }
  return lanes.total + addLanes32(lanes.acc);
}

}  // namespace

void seamRowSums(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]) {
  const SeamSpan row{a, b, pixels};
  seamBandSums(kernel, &row, 1, sum);
}

int64_t seamRowTotal(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]) {
  const SeamSpan row{a, b, pixels};
  return seamBandTotal(kernel, &row, 1, mean);
}

void seamBandSums(SeamKernel kernel, const SeamSpan* rows, int count, int64_t sum[3]) {
  if (kernel == SeamKernel::avx2) return avx2BandSums(rows, count, sum);
  for (int r = 0; r < count; ++r) {
    if (kernel == SeamKernel::sse2)
      sse2Sums(rows[r].a, rows[r].b, rows[r].pixels, sum);
    else
      plainSums(rows[r].a, rows[r].b, rows[r].pixels, sum);
  }
}

int64_t seamBandTotal(SeamKernel kernel, const SeamSpan* rows, int count, const int32_t mean[3]) {
  if (kernel == SeamKernel::avx2) return avx2BandTotal(rows, count, mean);
  int64_t total = 0;
  for (int r = 0; r < count; ++r)
    total += kernel == SeamKernel::sse2 ? sse2Total(rows[r].a, rows[r].b, rows[r].pixels, mean)
                                        : plainTotal(rows[r].a, rows[r].b, rows[r].pixels, mean);
  return total;
}

SeamKernel bestSeamKernel() {
  static const SeamKernel best = __builtin_cpu_supports("avx2") ? SeamKernel::avx2 : SeamKernel::sse2;
  return best;
}
