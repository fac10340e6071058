// The two passes of a seam score over the rows of its band, in a plain form and in
// vector forms (SSE2, and AVX2 where the processor has it). Both passes are integer
// sums, so every form gives the same numbers to the last bit; the plain form is the
// reference the vector forms are tested against.
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "panorama/stitch.h"
#include "panorama/stitch_seamrow512.h"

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

// The 16-bit differences a - b of a block's 48 bytes, three vectors; lane p of vector i
// holds byte 16 i + p, whose channel is (16 i + p) % 3.
// (Named vectors, not arrays: the compiler keeps arrays of vectors indexed in loops in
// memory, and the passes then run at the speed of store forwarding.)
struct BlockDifference {
  __m256i v0, v1, v2;
};

LV_AVX2_BLOCK BlockDifference blockDifference(const uint8_t* a, const uint8_t* b) {
  return {_mm256_sub_epi16(widen(a), widen(b)), _mm256_sub_epi16(widen(a + 16), widen(b + 16)),
          _mm256_sub_epi16(widen(a + 32), widen(b + 32))};
}

// A row's last pixels that do not fill a block count as a block whose missing pixels
// are equal in a and b (zero): they add nothing to the sums, and the total masks them
// out. Where the whole block's bytes lie inside both textures they are read in place
// and masked; otherwise (a row at a texture's very end) they are copied into a zeroed
// block first. (A copy read back at once stalls the loads behind its stores: done for
// every row, it cost a score more than its whole blocks.)
struct TailBlock {
  alignas(32) uint8_t a[kBlockBytes] = {};
  alignas(32) uint8_t b[kBlockBytes] = {};
  TailBlock(const uint8_t* rowA, const uint8_t* rowB, int pixels) {
    std::memcpy(a, rowA, 3 * static_cast<size_t>(pixels));
    std::memcpy(b, rowB, 3 * static_cast<size_t>(pixels));
  }
};

// Bytes [48 - n, 96 - n) of this are the mask of a block's first n bytes.
struct ByteRamp {
  alignas(32) uint8_t bytes[2 * kBlockBytes];
  constexpr ByteRamp() : bytes() {
    for (int k = 0; k < kBlockBytes; ++k) bytes[k] = 0xff;
  }
};
constexpr ByteRamp kByteRamp;

LV_AVX2_BLOCK __m256i maskedDifference(const uint8_t* a, const uint8_t* b, const uint8_t* mask) {
  const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
  const __m128i va = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), m);
  const __m128i vb = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), m);
  return _mm256_sub_epi16(_mm256_cvtepu8_epi16(va), _mm256_cvtepu8_epi16(vb));
}

LV_AVX2_BLOCK BlockDifference tailDifference(const SeamSpan& span, const uint8_t* a, const uint8_t* b, int pixels) {
  if (!span.readAhead) {
    const TailBlock tail(a, b, pixels);
    return blockDifference(tail.a, tail.b);
  }
  const uint8_t* mask = kByteRamp.bytes + kBlockBytes - 3 * pixels;
  return {maskedDifference(a, b, mask), maskedDifference(a + 16, b + 16, mask + 16),
          maskedDifference(a + 32, b + 32, mask + 32)};
}

// Runs a pass over every block of a band, the tail of each row as a block of its own
// pixels (pass.add's second argument: the tail's pixel count, 0 for a whole block).
template <class Pass>
LV_AVX2_BLOCK void overBand(const SeamSpan* spans, int count, Pass& pass) {
  for (int s = 0; s < count; ++s) {
    const uint8_t *a = spans[s].a, *b = spans[s].b;
    if (Pass::kPrefetch && s + kSeamPrefetchRows < count) prefetchSeamSpan(spans[s + kSeamPrefetchRows]);
    const int blocks = spans[s].pixels / kBlockPixels;
    for (int k = 0; k < blocks; ++k, a += kBlockBytes, b += kBlockBytes) pass.add(blockDifference(a, b), 0);
    if (const int rest = spans[s].pixels - blocks * kBlockPixels; rest > 0)
      pass.add(tailDifference(spans[s], a, b, rest), rest);
  }
}

// The first pass: the 16-bit lane sums carry from row to row (every row starts at a
// pixel, so a lane keeps its channel) and are added up only when they could overflow,
// not once per row.
struct SumPass {
  static constexpr bool kPrefetch = true;  // asks for rows ahead (kSeamPrefetchRows)
  __m256i acc0, acc1, acc2;
  int pending = 0;
  int64_t* sum;

  LV_AVX2_BLOCK explicit SumPass(int64_t* into)
      : acc0(_mm256_setzero_si256()), acc1(acc0), acc2(acc0), sum(into) {}
  LV_AVX2_BLOCK void add(const BlockDifference& d, int) {
    acc0 = _mm256_add_epi16(acc0, d.v0);
    acc1 = _mm256_add_epi16(acc1, d.v1);
    acc2 = _mm256_add_epi16(acc2, d.v2);
    if (++pending == kBlocksPerFlush) flush();
  }
  LV_AVX2_BLOCK void flush() {
    alignas(32) __m256i lanes[3] = {acc0, acc1, acc2};
    addLanes(reinterpret_cast<const __m128i*>(lanes), 6, sum);
    acc0 = acc1 = acc2 = _mm256_setzero_si256();
    pending = 0;
  }
};

LV_AVX2 void avx2BandSums(const SeamSpan* spans, int count, int64_t sum[3]) {
  SumPass pass(sum);
  overBand(spans, count, pass);
  if (pass.pending > 0) pass.flush();
}

// Lane l of the result: the largest of lanes l, l + 1 and l + 2 of the pair (v, next).
LV_AVX2_BLOCK __m256i largestOfThree(__m256i v, __m256i next) {
  // The upper half of this vector and the lower half of the next, so that the lane
  // shifts cross the middle of the vector.
  const __m256i across = _mm256_permute2x128_si256(v, next, 0x21);
  return _mm256_max_epi16(v, _mm256_max_epi16(_mm256_alignr_epi8(across, v, 2), _mm256_alignr_epi8(across, v, 4)));
}

// The squares of the lanes that starts selects, added in pairs of lanes.
LV_AVX2_BLOCK __m256i squares(__m256i m, __m256i starts) { return _mm256_madd_epi16(m, _mm256_and_si256(m, starts)); }

LV_AVX2 int64_t addLanes32(__m256i acc) {
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  int64_t total = 0;
  for (int32_t v : lanes) total += v;
  return total;
}

// Each 32-bit lane gains at most 3 x 510 x 510 per block: 512 blocks stay below 2^31.
constexpr int kBlocksPer32BitFlush = 512;

// The second pass: squares of each pixel's largest |a - b - mean| over its channels.
struct TotalPass {
  static constexpr bool kPrefetch = false;
  __m256i mean0, mean1, mean2;
  // The lanes where a pixel starts, for a whole block and for blocks of 1 to 15 pixels.
  alignas(32) int16_t starts[kBlockPixels][kBlockBytes];
  __m256i acc;
  int pending = 0;
  int64_t total = 0;

  LV_AVX2_BLOCK explicit TotalPass(const int32_t mean[3]) {
    alignas(32) int16_t m[kBlockBytes];
    for (int p = 0; p < kBlockBytes; ++p) m[p] = static_cast<int16_t>(mean[p % 3]);
    mean0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
    mean1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(m + 16));
    mean2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(m + 32));
    for (int pixels = 0; pixels < kBlockPixels; ++pixels)
      for (int p = 0; p < kBlockBytes; ++p)
        starts[pixels][p] = p % 3 == 0 && (pixels == 0 || p / 3 < pixels) ? -1 : 0;
    acc = _mm256_setzero_si256();
  }
  // Squares of the block's pixels' largest channel differences, in pairs of lanes of
  // which at most one starts a pixel.
  LV_AVX2_BLOCK void add(const BlockDifference& d, int pixels) {
    // |a - b - mean| lies in 0 .. 510: it fits a signed 16-bit lane.
    const __m256i e0 = _mm256_abs_epi16(_mm256_sub_epi16(d.v0, mean0));
    const __m256i e1 = _mm256_abs_epi16(_mm256_sub_epi16(d.v1, mean1));
    const __m256i e2 = _mm256_abs_epi16(_mm256_sub_epi16(d.v2, mean2));
    const __m256i* s = reinterpret_cast<const __m256i*>(starts[pixels]);
    acc = _mm256_add_epi32(acc, squares(largestOfThree(e0, e1), _mm256_load_si256(s)));
    acc = _mm256_add_epi32(acc, squares(largestOfThree(e1, e2), _mm256_load_si256(s + 1)));
    acc = _mm256_add_epi32(acc, squares(largestOfThree(e2, _mm256_setzero_si256()), _mm256_load_si256(s + 2)));
    if (++pending == kBlocksPer32BitFlush) {
      total += addLanes32(acc);
      acc = _mm256_setzero_si256();
      pending = 0;
    }
  }
};

LV_AVX2 int64_t avx2BandTotal(const SeamSpan* spans, int count, const int32_t mean[3]) {
  TotalPass pass(mean);
  overBand(spans, count, pass);
  return pass.total + addLanes32(pass.acc);
}

}  // namespace

void prefetchSeamSpan(const SeamSpan& span) {
  constexpr int kLineBytes = 64;
  for (int at = 0; at < 3 * span.pixels; at += kLineBytes) {
    _mm_prefetch(reinterpret_cast<const char*>(span.a + at), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(span.b + at), _MM_HINT_T0);
  }
}

void seamRowSums(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]) {
  const SeamSpan row{a, b, pixels};
  seamBandSums(kernel, &row, 1, sum);
}

int64_t seamRowTotal(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]) {
  const SeamSpan row{a, b, pixels};
  return seamBandTotal(kernel, &row, 1, mean);
}

void seamBandSums(SeamKernel kernel, const SeamSpan* rows, int count, int64_t sum[3]) {
  if (kernel == SeamKernel::avx512) return avx512BandSums(rows, count, sum);
  if (kernel == SeamKernel::avx2) return avx2BandSums(rows, count, sum);
  for (int r = 0; r < count; ++r) {
    if (kernel == SeamKernel::sse2)
      sse2Sums(rows[r].a, rows[r].b, rows[r].pixels, sum);
    else
      plainSums(rows[r].a, rows[r].b, rows[r].pixels, sum);
  }
}

int64_t seamBandTotal(SeamKernel kernel, const SeamSpan* rows, int count, const int32_t mean[3]) {
  if (kernel == SeamKernel::avx512) return avx512BandTotal(rows, count, mean);
  if (kernel == SeamKernel::avx2) return avx2BandTotal(rows, count, mean);
  int64_t total = 0;
  for (int r = 0; r < count; ++r)
    total += kernel == SeamKernel::sse2 ? sse2Total(rows[r].a, rows[r].b, rows[r].pixels, mean)
                                        : plainTotal(rows[r].a, rows[r].b, rows[r].pixels, mean);
  return total;
}

SeamKernel bestSeamKernel() {
  static const SeamKernel best = avx512SeamKernelRuns()              ? SeamKernel::avx512
                                 : __builtin_cpu_supports("avx2") ? SeamKernel::avx2
                                                                  : SeamKernel::sse2;
  return best;
}
