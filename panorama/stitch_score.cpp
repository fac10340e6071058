// How well two neighbouring images match: the seam where their planes meet, and the
// colour difference of their textures in a band along it.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "platform/parallel/spincrew.h"
#include "platform/parallel/workers.h"
#include "scene/dsktbl.h"

namespace {

// Below this the planes are taken as parallel or their seam as horizontal.
constexpr float kDegenerate = 1e-6f;
constexpr int kOutsidePenalty = 160;

matrix nodeMatrix(const NodeTransform& node) {
  CVector angles = node.baseRotation();
  matrix m = matrix::Identity();
  m.SetRotation(angles.x, angles.y, angles.z);
  m.SetTranslation(node.basePosition());
  return m;
}

CVector unit(const CVector& v) {
  float length = v.Length();
  return length > 0 ? v.Scale(1.0f / length) : CVector();
}

// A world point in pixels of an image: x the column, y the row.
CVector toPixels(const matrix& m, const PanoImage& image, const CVector& p) {
  CVector xAxis = unit(m.GetColumn(0));
  CVector zAxis = unit(m.GetColumn(2));
  return CVector(static_cast<float>(image.width) / 2.0f + xAxis.Dot(p) / 2.0f,
                 static_cast<float>(image.height) / 2.0f - zAxis.Dot(p) / 2.0f, 0.0f);
}

// Truncation toward zero, kept inside a range where later index arithmetic cannot
// overflow (a seam end far outside the image, or no number at all).
constexpr float kTruncLimit = 1e8f;
int32_t truncated(float v) {
  if (!(v > -kTruncLimit)) return -static_cast<int32_t>(kTruncLimit);
  if (v > kTruncLimit) return static_cast<int32_t>(kTruncLimit);
  return static_cast<int32_t>(v);
}

// The samples of one row of the band: the first [first, end) of its samples whose
// columns lie inside both textures.
struct SampleRange {
  int32_t first, end;
};

SampleRange insideBoth(int samples, int32_t columnA, int32_t columnB, int32_t widthA, int32_t widthB) {
  SampleRange r;
  r.first = std::max({0, -columnA, -columnB});
  r.end = std::max(r.first, std::min({samples, widthA - columnA, widthB - columnB}));
  return r;
}

const uint8_t* texel(const ImageTexture& t, int32_t row, int32_t column) {
  return t.pixels + (static_cast<size_t>(row) * static_cast<size_t>(t.width) + static_cast<size_t>(column)) * 3;
}

}  // namespace

bool seamTailFits(const ImageTexture& t, const uint8_t* row, int pixels) {
  constexpr size_t kBlockBytes = 48;
  const size_t end = static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3;
  const size_t tail = static_cast<size_t>(row - t.pixels) + static_cast<size_t>(pixels / 16) * kBlockBytes;
  return tail + kBlockBytes <= end;
}

void seamBandRowsPlain(const SeamJob& job, SeamBandRows& out) {
  const float half = static_cast<float>(3 * job.band / 2);
  for (int k = 0; k < kSeamRows; ++k) {
    const float f = static_cast<float>(k) * 0.01f;
    const float g = 1.0f - f;
    out.rowA[k] = std::clamp(truncated(job.topA.y * f + job.bottomA.y * g), 0, job.textureA.height - 1);
    out.rowB[k] = std::clamp(truncated(job.topB.y * f + job.bottomB.y * g), 0, job.textureB.height - 1);
    out.columnA[k] = truncated(job.topA.x * f + job.bottomA.x * g - half);
    out.columnB[k] = truncated(job.topB.x * f + job.bottomB.x * g - half);
  }
}

namespace {
// Four rows' top x f + bottom x (1 - f), the products and sums of the plain form.
__m128 between(float top, float bottom, __m128 f, __m128 g) {
  return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(top), f), _mm_mul_ps(_mm_set1_ps(bottom), g));
}

// The clamps done on the float before it is truncated: the same integers as truncating
// first and clamping after (a bound is a whole number), and no number at all goes to
// the lower bound (the maximum gives its second operand when the first is not a number).
__m128i truncatedInside(__m128 v, float lower, float upper) {
  return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_set1_ps(lower)), _mm_set1_ps(upper)));
}
}  // namespace

void seamBandRows(const SeamJob& job, SeamBandRows& out) {
  static_assert(kSeamRows % 4 == 0, "the rows go four at a time");
  const __m128 half = _mm_set1_ps(static_cast<float>(3 * job.band / 2));
  const float lastRowA = static_cast<float>(job.textureA.height - 1);
  const float lastRowB = static_cast<float>(job.textureB.height - 1);
  for (int k = 0; k < kSeamRows; k += 4) {
    const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_setr_epi32(k, k + 1, k + 2, k + 3)), _mm_set1_ps(0.01f));
    const __m128 g = _mm_sub_ps(_mm_set1_ps(1.0f), f);
    auto store = [k](int32_t* into, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(into + k), v); };
    store(out.rowA, truncatedInside(between(job.topA.y, job.bottomA.y, f, g), 0.0f, lastRowA));
    store(out.rowB, truncatedInside(between(job.topB.y, job.bottomB.y, f, g), 0.0f, lastRowB));
    store(out.columnA,
          truncatedInside(_mm_sub_ps(between(job.topA.x, job.bottomA.x, f, g), half), -kTruncLimit, kTruncLimit));
    store(out.columnB,
          truncatedInside(_mm_sub_ps(between(job.topB.x, job.bottomB.x, f, g), half), -kTruncLimit, kTruncLimit));
  }
}

SeamJob seamJob(CQXRmain& main, int32_t a, CVector topA, CVector bottomA, int32_t b, CVector topB,
                CVector bottomB) {
  SeamJob job;
  job.kind = SeamJob::kScored;
  job.a = a;
  job.b = b;
  job.textureA = imageTexture(main, a);
  job.textureB = imageTexture(main, b);
  job.topA = topA, job.bottomA = bottomA, job.topB = topB, job.bottomB = bottomB;
  job.band = pano().band;
  return job;
}

SeamOutcome scoreSeam(const SeamJob& job) {
  SeamOutcome out;
  if (job.kind != SeamJob::kScored) {
    out.score = job.kind == SeamJob::kWhole ? 1.0f : 0.0f;
    return out;
  }
  const ImageTexture& ta = job.textureA;
  const ImageTexture& tb = job.textureB;
  if (!ta.pixels || !tb.pixels || ta.height < 1 || tb.height < 1) return out;
  const int samples = 3 * job.band;
  static const SeamKernel kernel = bestSeamKernel();

  // The rows are read in place: both passes run over the same spans of the textures.
  SeamSpan spans[kSeamRows];
  int used = 0;
  int64_t count = 0, outside = 0;
  SeamBandRows rows;
  seamBandRows(job, rows);
  for (int k = 0; k < kSeamRows; ++k) {
    const SampleRange r = insideBoth(samples, rows.columnA[k], rows.columnB[k], ta.width, tb.width);
    if (r.end > r.first) {
      SeamSpan& span = spans[used++];
      span = {texel(ta, rows.rowA[k], rows.columnA[k] + r.first), texel(tb, rows.rowB[k], rows.columnB[k] + r.first),
              r.end - r.first};
      // Only the AVX2 form reads a row's partial last block in place.
      span.readAhead =
          kernel == SeamKernel::avx2 && seamTailFits(ta, span.a, span.pixels) && seamTailFits(tb, span.b, span.pixels);
    }
    count += r.end - r.first;
    outside += samples - (r.end - r.first);
  }
  if (count == 0) return out;
  int64_t sum[3] = {0, 0, 0};
  seamBandSums(kernel, spans, used, sum);
  int32_t mean[3];
  for (int c = 0; c < 3; ++c) {
    mean[c] = static_cast<int32_t>(sum[c] / count);
    out.correction[c] = mean[c] / 2;
  }
  const int64_t total = outside * kOutsidePenalty + seamBandTotal(kernel, spans, used, mean);
  out.score =
      static_cast<float>(200.0 / (static_cast<double>(total) / (2.0 * static_cast<double>(count)) + 1.0) * 100.0);
  return out;
}

float applySeam(CQXRmain& main, const SeamJob& job, const SeamOutcome& outcome) {
  if (job.kind == SeamJob::kScored) {
    PanoImage& imageA = main.images[static_cast<size_t>(job.a)];
    PanoImage& imageB = main.images[static_cast<size_t>(job.b)];
    for (int c = 0; c < 3; ++c) imageA.seam[3 + c] = imageB.seam[c] = outcome.correction[c];
  }
  return outcome.score;
}

float SeamScore(CQXRmain& main, int32_t a, CVector topA, CVector bottomA, int32_t b, CVector topB,
                CVector bottomB) {
  const SeamJob job = seamJob(main, a, topA, bottomA, b, topB, bottomB);
  return applySeam(main, job, scoreSeam(job));
}

SeamJob pairSeam(CQXRmain& main, int32_t i, int32_t j) {
  SeamJob none;
  if (!ringReady(main)) return none;
  if (pano().singlePanorama) {
    none.kind = SeamJob::kWhole;
    return none;
  }
  const int32_t n = main.imageCount();
  i = ((i % n) + n) % n;
  j = ((j % n) + n) % n;
  const PanoImage& left = main.images[static_cast<size_t>(i)];
  const PanoImage& right = main.images[static_cast<size_t>(j)];
  const NodeTransform& nodeI = imageNode(main, i);
  const NodeTransform& nodeJ = imageNode(main, j);
  const matrix mi = nodeMatrix(nodeI);
  const matrix mj = nodeMatrix(nodeJ);
  const float radius = nodeJ.basePosition().Length();
  const float wi = static_cast<float>(left.width), hi = static_cast<float>(left.height);
  const float wj = static_cast<float>(right.width), hj = static_cast<float>(right.height);

  const float top = std::min(mi.TransformPoint(CVector(wi, 0, hi)).z, mj.TransformPoint(CVector(-wj, 0, hj)).z);
  const float bottom =
      std::max(mi.TransformPoint(CVector(wi, 0, -hi)).z, mj.TransformPoint(CVector(-wj, 0, -hj)).z);

  // The planes n . p = R of both images meet in a line through p0 along direction.
  const CVector ni = unit(nodeI.basePosition());
  const CVector nj = unit(nodeJ.basePosition());
  const float facing = ni.Dot(nj) + 1.0f;
  const CVector cross = nj.Cross(ni);
  // Parallel planes meet nowhere and a horizontal line crosses no height once: such a
  // pair has no seam to score.
  if (facing < kDegenerate || cross.Length() < kDegenerate) return none;
  const CVector direction = unit(cross);
  if (std::fabs(direction.z) < kDegenerate) return none;
  const CVector p0 = (ni + nj).Scale(radius / facing);
  const CVector topPoint = p0 + direction.Scale((top - p0.z) / direction.z);
  const CVector bottomPoint = p0 + direction.Scale((bottom - p0.z) / direction.z);

  return seamJob(main, i, toPixels(mi, left, topPoint), toPixels(mi, left, bottomPoint), j,
                 toPixels(mj, right, topPoint), toPixels(mj, right, bottomPoint));
}

float pairScore(CQXRmain& main, int32_t i, int32_t j) {
  const SeamJob job = pairSeam(main, i, j);
  return applySeam(main, job, scoreSeam(job));
}

std::vector<float> pairScores(CQXRmain& main, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  std::vector<SeamJob> jobs;
  for (const auto& [i, j] : pairs) jobs.push_back(pairSeam(main, i, j));
  const std::vector<SeamOutcome> outcomes = scoreSeams(jobs);
  std::vector<float> scores;
  for (size_t k = 0; k < jobs.size(); ++k) scores.push_back(applySeam(main, jobs[k], outcomes[k]));
  return scores;
}

int searchThreads() {
  constexpr int kSearchThreads = 4;
  return std::clamp(lv::workerThreads(), 1, kSearchThreads);
}

std::vector<SeamOutcome> scoreSeams(const std::vector<SeamJob>& jobs) {
  std::vector<SeamOutcome> outcomes(jobs.size());
  const int count = static_cast<int>(jobs.size());
  lv::crewFor(count, std::min(count, searchThreads()), [&](int k) {
    outcomes[static_cast<size_t>(k)] = scoreSeam(jobs[static_cast<size_t>(k)]);
  });
  return outcomes;
}
