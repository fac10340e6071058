// One image of the ring drawn into its strip of the panorama. Source positions are kept
// in 1/16 pixel; the source step per output column picks bilinear sampling (enlarging or
// about 1:1) or a box mean (shrinking), so minified images are averaged.
//
// Everything that depends only on the output column (the position between the seams,
// the source column, the vertical correction's factor, the source step, the colour
// correction) is planned once per column and reused for every row whose seams cross the
// sources at the same columns: for flat outputs, whose seams run vertically through the
// sources, that is every row.
#include "panorama/compose_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <emmintrin.h>

namespace {

struct RowSeams {
  float left = 0, right = 0;  // seam x in the output
  SourcePoint from, to;       // the left and right seam's source points on this row
};

SourcePoint along(const SourcePoint& top, const SourcePoint& bottom, float v) {
  return {top.column + (bottom.column - top.column) * v, top.row + (bottom.row - top.row) * v};
}

RowSeams rowSeams(const StripJob& job, int32_t row) {
  const float v = static_cast<float>(row) / static_cast<float>(job.outputHeight);
  const int32_t k = job.index;
  RowSeams r;
  // Written as top + (bottom - top) v, so that a seam whose ends agree gives the same
  // value on every row and the column plan is kept.
  r.left = job.seamTop[k] + (job.seamBottom[k] - job.seamTop[k]) * v;
  r.right = job.seamTop[k + 1] + (job.seamBottom[k + 1] - job.seamTop[k + 1]) * v;
  r.from = along(job.seams.leftTop, job.seams.leftBottom, v);
  r.to = along(job.seams.rightTop, job.seams.rightBottom, v);
  return r;
}

// Branch-free limits (the compiler turns these into min/max instructions).
inline int32_t clampInt(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }
inline float clampFloat(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Pixels are handled as three channels in the low 16-bit lanes of a vector: every sum of
// the mixes below stays under 65536 (255 x 256 at most), so no lane overflows.
inline __m128i pixelPair(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// Exactly the six bytes at p, for the last pixel pair of a row.
inline __m128i pixelPairNarrow(const uint8_t* p) {
  uint64_t bytes = 0;
  std::memcpy(&bytes, p, 6);
  return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(bytes)), _mm_setzero_si128());
}

// Bilinear mix of the 2 x 2 pixels at p: the two rows weighted by wy (16 - fy and fy),
// then the two columns by wx (lanes 0..2: 16 - fx, lanes 3..5: fx), over 256. The same
// integer as mixing the columns first, so the order is free.
inline __m128i mixPairs(__m128i top, __m128i bottom, __m128i wx, const __m128i* wy) {
  const __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, wy[0]), _mm_mullo_epi16(bottom, wy[1]));
  const __m128i h = _mm_mullo_epi16(v, wx);
  return _mm_srli_epi16(_mm_add_epi16(h, _mm_srli_si128(h, 6)), 8);
}

// The mean of a 2 x 2 block, a shift for the division.
inline __m128i boxPairs(__m128i a, __m128i b) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, _mm_srli_si128(a, 6)), _mm_add_epi16(b, _mm_srli_si128(b, 6))), 2);
}

// Mean of the step x step block at (x, y), clipped to the columns of the source and to
// the rows above its last one; the pixel itself when nothing remains.
__m128i boxMean(const StripJob& job, int32_t x, int32_t y, int32_t step) {
  const int32_t x1 = std::min(x + step, job.sourceWidth);
  const int32_t y1 = std::min(y + step, job.sourceHeight - 1);
  int32_t sum[3] = {0, 0, 0};
  int32_t count = 0;
  for (int32_t r = y; r < y1; ++r) {
    const uint8_t* p = job.source + (static_cast<size_t>(r) * job.sourceWidth + x) * 3;
    for (int32_t c = x; c < x1; ++c, p += 3) {
      sum[0] += p[0];
      sum[1] += p[1];
      sum[2] += p[2];
    }
    count += x1 - x;
  }
  const uint8_t* p = job.source + (static_cast<size_t>(y) * job.sourceWidth + x) * 3;
  int32_t out[3];
  for (int ch = 0; ch < 3; ++ch) out[ch] = count ? sum[ch] / count : p[ch];
  return _mm_setr_epi16(static_cast<int16_t>(out[0]), static_cast<int16_t>(out[1]), static_cast<int16_t>(out[2]), 0, 0,
                        0, 0, 0);
}

// The weights of the rows for each 1/16 fraction: 16 - fy and fy in every lane.
struct RowWeights {
  __m128i w[16][2];
  RowWeights() {
    for (int f = 0; f < 16; ++f) {
      w[f][0] = _mm_set1_epi16(static_cast<int16_t>(16 - f));
      w[f][1] = _mm_set1_epi16(static_cast<int16_t>(f));
    }
  }
};

const RowWeights kRowWeights;

// How a column's pixels are sampled.
enum class Sampling : uint8_t {
  mix,        // bilinear, 8-byte loads inside the row
  box2,       // 2 x 2 mean, 8-byte loads inside the row (a last-but-one row takes the mean of one row)
  narrow,     // bilinear at the last pixel pair of the row
  block,      // the general box mean
};

// The per-column part of drawing one output column. The floats the rows need are kept
// apart (t16, 16 - t16, the vertical factor) so that every row's source rows are found
// four columns at a time.
struct ColumnPlan {
  int32_t offset = 0;      // source column x 3 (whole pixels, kept off the edges)
  int32_t x = 0;           // source column
  int32_t step = 0;        // source step in whole pixels
  int32_t out = 0;         // output column x 3
  Sampling sampling = Sampling::mix;
  bool faded = false;      // added to the output, not written over
  bool store4 = false;     // the next column follows in the output and is written over:
                           // a fourth byte may be stored and is overwritten right after
};

// Per column, as lanes: the column weights (16 - fx, fx), the colour correction (its
// floor: adding that to a level and limiting the sum to 0..255 gives the same as
// truncating the corrected level) and the feather weight, max(1 - a, 0) x 1.0078125.
struct ColumnLanes {
  __m128i wx;
  __m128i correction;
  __m128 weight;
};

// Which seams a plan was made for.
struct PlanKey {
  float left = 0, right = 0, fromColumn = 0, toColumn = 0;
  bool operator==(const PlanKey&) const = default;
};

inline __m128i clampLanes(__m128i v, __m128i lo, __m128i hi) {
  const __m128i below = _mm_cmplt_epi32(v, lo);
  v = _mm_or_si128(_mm_and_si128(below, lo), _mm_andnot_si128(below, v));
  const __m128i above = _mm_cmpgt_epi32(v, hi);
  return _mm_or_si128(_mm_and_si128(above, hi), _mm_andnot_si128(above, v));
}

class StripPainter {
 public:
  explicit StripPainter(const StripJob& job) : job_(job) {
    const int32_t H = job.outputHeight;
    U_ = H * job.leftFeather / 320;
    S_ = H * job.rightFeather / 320;
    stride_ = job.sourceWidth * 3;
    sxMax_ = 16 * job.sourceWidth - 32;
    syMax_ = 16 * job.sourceHeight - 32;
    f8_ = job.verticalF8;
    halfWidth8_ = 8.0f * static_cast<float>(job.sourceWidth);
    centreRow8_ = 8.0f * static_cast<float>(job.sourceHeight);
    edge_ = std::sqrt(halfWidth8_ * halfWidth8_ + f8_ * f8_);
  }

  void paintRow(int32_t i) {
    const RowSeams r = rowSeams(job_, i);
    if (!(r.right - r.left > 0.0f)) return;  // a seam pair that crossed: nothing to draw here
    const PlanKey key{r.left, r.right, r.from.column, r.to.column};
    if (!(planned_ && key == key_)) plan(r, key);
    sourceRows(r.from.row, r.to.row);
    uint8_t* outRow = job_.output + static_cast<size_t>(i) * job_.outputWidth * 3;
    size_t j = 0;
    for (const auto& [first, last] : fastRuns_) {
      for (; j < first; ++j) paintColumn(j, outRow);
      paintFastRun(first, last, outRow);
      j = last;
    }
    for (; j < columns_.size(); ++j) paintColumn(j, outRow);
  }

 private:
  // The middle of a strip: bilinear columns written over, each followed by the next
  // output column, so four bytes are stored (the fourth is overwritten right after).
  // Everything lives in locals: the byte stores may alias any member.
  void paintFastRun(size_t first, size_t last, uint8_t* outRow) const {
    const uint8_t* source = job_.source;
    const size_t stride = static_cast<size_t>(stride_);
    const int32_t* sy = sy_.data();
    const ColumnLanes* lanes = lanes_.data();
    const ColumnPlan* columns = columns_.data();
    for (size_t j = first; j < last; ++j) {
      const int32_t y = sy[j] >> 4;
      const uint8_t* s = source + static_cast<size_t>(y) * stride + columns[j].offset;
      const __m128i value =
          mixPairs(pixelPair(s), pixelPair(s + stride), lanes[j].wx, kRowWeights.w[sy[j] & 15]);
      const __m128i level = _mm_packus_epi16(_mm_add_epi16(value, lanes[j].correction), _mm_setzero_si128());
      const uint32_t rgb = static_cast<uint32_t>(_mm_cvtsi128_si32(level));
      std::memcpy(outRow + columns[j].out, &rgb, 4);
    }
  }

  void paintColumn(size_t j, uint8_t* outRow) const {
    const int32_t lastRow = job_.sourceHeight - 1;
    const ColumnPlan& p = columns_[j];
    const ColumnLanes& lanes = lanes_[j];
    const int32_t sy = sy_[j];
    const int32_t y = sy >> 4;
    const uint8_t* s = job_.source + static_cast<size_t>(y) * stride_ + p.offset;
    __m128i value;
    switch (p.sampling) {
      case Sampling::mix:
        value = mixPairs(pixelPair(s), pixelPair(s + stride_), lanes.wx, kRowWeights.w[sy & 15]);
        break;
      case Sampling::narrow:
        value = mixPairs(pixelPairNarrow(s), pixelPairNarrow(s + stride_), lanes.wx, kRowWeights.w[sy & 15]);
        break;
      case Sampling::box2:
        value = y + 2 <= lastRow ? boxPairs(pixelPair(s), pixelPair(s + stride_)) : boxMean(job_, p.x, y, 2);
        break;
      default:
        value = boxMean(job_, p.x, y, p.step);
        break;
    }
    // Corrected and limited to 0..255 by the pack.
    const __m128i level = _mm_packus_epi16(_mm_add_epi16(value, lanes.correction), _mm_setzero_si128());
    uint8_t* o = outRow + p.out;
    if (p.faded) {
      // min(255, truncate(level x weight)) by the packs, min(255, old + add) by the
      // saturating add.
      const __m128i zero = _mm_setzero_si128();
      const __m128 scaled =
          _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(level, zero), zero)), lanes.weight);
      const __m128i add32 = _mm_cvttps_epi32(scaled);
      const __m128i add = _mm_packus_epi16(_mm_packs_epi32(add32, add32), zero);
      uint32_t old = 0;
      std::memcpy(&old, o, 3);
      const uint32_t sum =
          static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int32_t>(old)), add)));
      std::memcpy(o, &sum, 3);
    } else {
      const uint32_t rgb = static_cast<uint32_t>(_mm_cvtsi128_si32(level));
      if (p.store4)
        std::memcpy(o, &rgb, 4);
      else
        std::memcpy(o, &rgb, 3);
    }
  }

  // Every column's source row in 1/16 pixel on this row, four columns at a time, the same
  // single-precision operations in the same order as one at a time.
  void sourceRows(float fromRow, float toRow) {
    const __m128 to = _mm_set1_ps(toRow), from = _mm_set1_ps(fromRow), centre = _mm_set1_ps(centreRow8_);
    const __m128i lo = _mm_set1_epi32(32), hi = _mm_set1_epi32(syMax_);
    const bool upright = f8_ > 0.0f;
    for (size_t j = 0; j < sy_.size(); j += 4) {
      const __m128 t = _mm_loadu_ps(&t16_[j]), w = _mm_loadu_ps(&w16_[j]);
      __m128i sy = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(t, to), _mm_mul_ps(w, from)));
      if (upright)
        sy = _mm_cvttps_epi32(
            _mm_add_ps(centre, _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(sy), centre), _mm_loadu_ps(&rowFactor_[j]))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&sy_[j]), clampLanes(sy, lo, hi));
    }
  }

  // Columns from truncate(left - U) while below right + S: the left fade (below left + U),
  // the middle written over, the right fade (from right - S); the left fade wins where
  // both apply.
  void plan(const RowSeams& r, const PlanKey& key) {
    key_ = key;
    planned_ = true;
    const float perColumn = 16.0f / (r.right - r.left);
    const float step16 = (r.to.column - r.from.column) * perColumn;
    const int32_t W = job_.outputWidth;
    const int32_t begin = static_cast<int32_t>(r.left - U_);
    const int32_t end = std::max(begin, static_cast<int32_t>(std::ceil(r.right + S_)));
    const size_t n = static_cast<size_t>(end - begin);
    columns_.resize(n);
    lanes_.resize(n);
    const size_t padded = (n + 3) / 4 * 4;
    t16_.assign(padded, 0.0f);
    w16_.assign(padded, 16.0f);
    rowFactor_.assign(padded, 1.0f);
    sy_.assign(padded, 0);
    int32_t column = begin % W;
    if (column < 0) column += W;
    for (int32_t c = begin; c < end; ++c) {
      const size_t j = static_cast<size_t>(c - begin);
      ColumnPlan& p = columns_[j];
      const float fc = static_cast<float>(c);
      const float t16 = clampFloat((fc - r.left) * perColumn, 0.0f, 16.0f);
      t16_[j] = t16;
      w16_[j] = 16 - t16;
      int32_t sx = static_cast<int32_t>(t16 * r.to.column + (16 - t16) * r.from.column);
      if (f8_ > 0.0f) {
        const float dx = static_cast<float>(sx) - halfWidth8_;
        rowFactor_[j] = f8_ / (f8_ + edge_ - std::sqrt(dx * dx + f8_ * f8_));
      }
      sx = clampInt(sx, 32, sxMax_);
      p.x = sx >> 4;
      p.offset = p.x * 3;
      const int32_t fx = sx & 15;
      p.step = (static_cast<int32_t>(step16 + static_cast<float>(sx)) >> 4) - p.x;
      int16_t correction[3];
      for (int ch = 0; ch < 3; ++ch) {
        const int32_t whole = static_cast<int32_t>(
            std::floor((job_.leftCorrection[ch] * (16 - t16) + job_.rightCorrection[ch] * t16) * 0.0625f));
        correction[ch] = static_cast<int16_t>(clampInt(whole, -512, 512));
      }
      float fade;
      if (fc < r.left + U_)
        fade = (r.left + U_ - fc) / static_cast<float>(2 * U_ + 1);
      else if (fc >= r.right - S_)
        fade = (fc - r.right + S_ + 1) / static_cast<float>(2 * S_ + 1);
      else
        fade = 0;
      p.faded = fade > 0.0f;
      const bool wide = p.x + 3 <= job_.sourceWidth;
      if (p.step < 2)
        p.sampling = wide ? Sampling::mix : Sampling::narrow;
      else if (p.step == 2 && wide)
        p.sampling = Sampling::box2;
      else
        p.sampling = Sampling::block;
      p.out = column * 3;
      column = column + 1 == W ? 0 : column + 1;
      ColumnLanes& l = lanes_[j];
      const int16_t w0 = static_cast<int16_t>(16 - fx), w1 = static_cast<int16_t>(fx);
      l.wx = _mm_setr_epi16(w0, w0, w0, w1, w1, w1, 0, 0);
      l.correction = _mm_setr_epi16(correction[0], correction[1], correction[2], 0, 0, 0, 0, 0);
      l.weight = _mm_set1_ps(std::max(1.0f - fade, 0.0f) * 1.0078125f);
    }
    fastRuns_.clear();
    for (size_t j = 0; j < n; ++j) {
      ColumnPlan& p = columns_[j];
      p.store4 = j + 1 < n && !columns_[j + 1].faded && columns_[j + 1].out == p.out + 3;
      if (!(p.store4 && !p.faded && p.sampling == Sampling::mix)) continue;
      if (!fastRuns_.empty() && fastRuns_.back().second == j)
        ++fastRuns_.back().second;
      else
        fastRuns_.push_back({j, j + 1});
    }
  }

  const StripJob& job_;
  int32_t U_ = 0, S_ = 0, stride_ = 0, sxMax_ = 0, syMax_ = 0;
  float f8_ = 0, halfWidth8_ = 0, centreRow8_ = 0, edge_ = 0;
  bool planned_ = false;
  PlanKey key_;
  std::vector<ColumnPlan> columns_;
  std::vector<ColumnLanes> lanes_;
  std::vector<float> t16_, w16_, rowFactor_;
  std::vector<int32_t> sy_;
  std::vector<std::pair<size_t, size_t>> fastRuns_;  // columns [first, last) for paintFastRun
};

}  // namespace

void renderImageStrip(const StripJob& job) { renderImageStripRows(job, 0, job.outputHeight); }

void renderImageStripRows(const StripJob& job, int32_t firstRow, int32_t endRow) {
  if (job.outputWidth <= 0 || job.outputHeight <= 0 || job.sourceWidth < 4 || job.sourceHeight < 4 || !job.output ||
      !job.source)
    return;
  StripPainter painter(job);
  for (int32_t i = std::max(firstRow, 0); i < std::min(endRow, job.outputHeight); ++i) painter.paintRow(i);
}

namespace {

// Adds the red, green and blue levels of n pixels at p to sum.
void addPixelRun(const uint8_t* p, int32_t n, int64_t sum[3]) {
  int32_t i = 0;
  // Sixteen pixels (48 bytes, three loads) at a time: each channel's bytes picked by a
  // mask and summed by the sum of absolute differences against zero.
  struct Masks {
    alignas(16) uint8_t bytes[3][3][16];
    Masks() {
      for (int load = 0; load < 3; ++load)
        for (int channel = 0; channel < 3; ++channel)
          for (int b = 0; b < 16; ++b) bytes[load][channel][b] = (16 * load + b) % 3 == channel ? 0xFF : 0;
    }
  };
  static const Masks masks;
  const __m128i zero = _mm_setzero_si128();
  __m128i total[3] = {zero, zero, zero};
  for (; i + 16 <= n; i += 16) {
    for (int load = 0; load < 3; ++load) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i + 16 * load));
      for (int channel = 0; channel < 3; ++channel) {
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(masks.bytes[load][channel]));
        total[channel] = _mm_add_epi64(total[channel], _mm_sad_epu8(_mm_and_si128(v, mask), zero));
      }
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    alignas(16) int64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), total[channel]);
    sum[channel] += lanes[0] + lanes[1];
  }
  for (; i < n; ++i) {
    sum[0] += p[3 * i];
    sum[1] += p[3 * i + 1];
    sum[2] += p[3 * i + 2];
  }
}

}  // namespace

void seamMeanColour(const uint8_t* pixels, int32_t width, int32_t height, float startColumn, float startRow,
                    float endColumn, float endRow, int32_t band, float mean[3]) {
  mean[0] = mean[1] = mean[2] = 0.0f;
  if (!pixels || width <= 0 || height <= 0) return;
  const double length = (std::fabs(endColumn - startColumn) + std::fabs(endRow - startRow)) * 2.0;
  if (!(length >= 1.0)) return;
  const int32_t steps = static_cast<int32_t>(std::min(length, 1e7));
  int64_t sum[3] = {0, 0, 0};
  int64_t count = 0;
  // The line takes about two steps per row, mostly landing on the run of the step
  // before: that run's sums are added again rather than summed again.
  int32_t lastRow = -1, lastX0 = 0, lastX1 = 0;
  int64_t run[3] = {0, 0, 0};
  for (int32_t j = 0; j < steps; ++j) {
    const float f = static_cast<float>(j) / static_cast<float>(steps);
    const int32_t column = static_cast<int32_t>(startColumn * (1 - f) + endColumn * f);
    const int32_t row = static_cast<int32_t>(startRow * (1 - f) + endRow * f);
    if (row < 0 || row >= height) continue;
    const int32_t x0 = std::max(column - band, 0), x1 = std::min(column + band, width);
    if (x1 <= x0) continue;
    if (row != lastRow || x0 != lastX0 || x1 != lastX1) {
      run[0] = run[1] = run[2] = 0;
      addPixelRun(pixels + (static_cast<size_t>(row) * width + x0) * 3, x1 - x0, run);
      lastRow = row, lastX0 = x0, lastX1 = x1;
    }
    for (int ch = 0; ch < 3; ++ch) sum[ch] += run[ch];
    count += x1 - x0;
  }
  if (count == 0) return;
  for (int ch = 0; ch < 3; ++ch) mean[ch] = static_cast<float>(sum[ch]) / static_cast<float>(count);
}
