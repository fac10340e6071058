// The two passes of a seam score over one row of the band, in a plain form and in
// vector forms (SSE2, and AVX2 where the processor has it). Both passes are integer
// sums, so every form gives the same numbers to the last bit; the plain form is the
// reference the vector forms are tested against.
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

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

LV_AVX2 __m256i widen(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

LV_AVX2 void avx2Sums(const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]) {
  const int blocks = pixels / kBlockPixels;
  for (int done = 0; done < blocks;) {
    const int run = std::min(kBlocksPerFlush, blocks - done);
    __m256i acc[3];
    for (__m256i& v : acc) v = _mm256_setzero_si256();
    for (int k = 0; k < run; ++k, a += kBlockBytes, b += kBlockBytes)
      for (int i = 0; i < 3; ++i) acc[i] = _mm256_add_epi16(acc[i], _mm256_sub_epi16(widen(a + 16 * i), widen(b + 16 * i)));
    alignas(32) __m128i halves[6];
    for (int i = 0; i < 3; ++i) {
      halves[2 * i] = _mm256_castsi256_si128(acc[i]);
      halves[2 * i + 1] = _mm256_extracti128_si256(acc[i], 1);
    }
    addLanes(halves, 6, sum);
    done += run;
  }
  plainSums(a, b, pixels - blocks * kBlockPixels, sum);
}

LV_AVX2 int64_t avx2Total(const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]) {
  __m256i means[3], starts[3];
  for (int k = 0; k < 3; ++k) {
    alignas(32) int16_t m[16], s[16];
    for (int l = 0; l < 16; ++l) {
      m[l] = static_cast<int16_t>(mean[(16 * k + l) % 3]);
      s[l] = (16 * k + l) % 3 == 0 ? -1 : 0;
    }
    means[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
    starts[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(s));
  }
  const int blocks = pixels / kBlockPixels;
  int64_t total = 0;
  __m256i acc = _mm256_setzero_si256();
  for (int k = 0; k < blocks; ++k, a += kBlockBytes, b += kBlockBytes) {
    __m256i e[3];
    for (int i = 0; i < 3; ++i)
      e[i] = _mm256_abs_epi16(_mm256_sub_epi16(_mm256_sub_epi16(widen(a + 16 * i), widen(b + 16 * i)), means[i]));
    for (int i = 0; i < 3; ++i) {
      const __m256i next = i < 2 ? e[i + 1] : _mm256_setzero_si256();
      // The upper half of this vector and the lower half of the next, so that the lane
      // shifts cross the middle of the vector.
      const __m256i across = _mm256_permute2x128_si256(e[i], next, 0x21);
      __m256i m = _mm256_max_epi16(e[i], _mm256_max_epi16(_mm256_alignr_epi8(across, e[i], 2),
                                                          _mm256_alignr_epi8(across, e[i], 4)));
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(m, _mm256_and_si256(m, starts[i])));
    }
    if ((k & 511) == 511) {
      alignas(32) int32_t lanes[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
      for (int32_t v : lanes) total += v;
      acc = _mm256_setzero_si256();
    }
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  for (int32_t v : lanes) total += v;
  return total + plainTotal(a, b, pixels - blocks * kBlockPixels, mean);
}

}  // namespace

void seamRowSums(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]) {
  switch (kernel) {
    case SeamKernel::plain: return plainSums(a, b, pixels, sum);
    case SeamKernel::sse2: return sse2Sums(a, b, pixels, sum);
    case SeamKernel::avx2: return avx2Sums(a, b, pixels, sum);
  }
}

int64_t seamRowTotal(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]) {
  switch (kernel) {
    case SeamKernel::plain: return plainTotal(a, b, pixels, mean);
    case SeamKernel::sse2: return sse2Total(a, b, pixels, mean);
    case SeamKernel::avx2: return avx2Total(a, b, pixels, mean);
  }
  return 0;
}

SeamKernel bestSeamKernel() {
  static const SeamKernel best = __builtin_cpu_supports("avx2") ? SeamKernel::avx2 : SeamKernel::sse2;
  return best;
}
