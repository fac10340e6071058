// How well two neighbouring images match: the seam where their planes meet, and the
// colour difference of their textures in a band along it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "platform/parallel/workers.h"
#include "scene/dsktbl.h"

namespace {

// Below this the planes are taken as parallel or their seam as horizontal.
constexpr float kDegenerate = 1e-6f;
constexpr int kSeamRows = 100;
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

// The samples of one row of the seam band: the row and first column in each texture,
// and the samples [first, end) whose columns lie inside both textures.
struct SeamRow {
  int32_t rowA, rowB, columnA, columnB;
  int32_t first, end;
};

// Truncation toward zero, kept inside a range where later index arithmetic cannot
// overflow (a seam end far outside the image, or no number at all).
int32_t truncated(float v) {
  constexpr float kLimit = 1e8f;
  if (!(v > -kLimit)) return -static_cast<int32_t>(kLimit);
  if (v > kLimit) return static_cast<int32_t>(kLimit);
  return static_cast<int32_t>(v);
}

SeamRow seamRow(int k, int samples, const ImageTexture& a, CVector topA, CVector bottomA, const ImageTexture& b,
                CVector topB, CVector bottomB) {
  const float f = static_cast<float>(k) * 0.01f;
  const float g = 1.0f - f;
  const float half = static_cast<float>(samples / 2);
  SeamRow r;
  r.rowA = std::clamp(truncated(topA.y * f + bottomA.y * g), 0, a.height - 1);
  r.rowB = std::clamp(truncated(topB.y * f + bottomB.y * g), 0, b.height - 1);
  r.columnA = truncated(topA.x * f + bottomA.x * g - half);
  r.columnB = truncated(topB.x * f + bottomB.x * g - half);
  r.first = std::max({0, -r.columnA, -r.columnB});
  r.end = std::max(r.first, std::min({samples, a.width - r.columnA, b.width - r.columnB}));
  return r;
}

const uint8_t* texel(const ImageTexture& t, int32_t row, int32_t column) {
  return t.pixels + (static_cast<size_t>(row) * static_cast<size_t>(t.width) + static_cast<size_t>(column)) * 3;
}

// Whether a whole block of 16 pixels from the start of a row's partial last block lies
// inside the texture.
bool blockFits(const ImageTexture& t, const uint8_t* row, int pixels) {
  constexpr size_t kBlockBytes = 48;
  const size_t end = static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3;
  const size_t tail = static_cast<size_t>(row - t.pixels) + static_cast<size_t>(pixels / 16) * kBlockBytes;
  return tail + kBlockBytes <= end;
}

}  // namespace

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
  if (!ta.pixels || !tb.pixels) return out;
  const int samples = 3 * job.band;
  static const SeamKernel kernel = bestSeamKernel();

  // The rows are read in place: both passes run over the same spans of the textures.
  SeamSpan spans[kSeamRows];
  int used = 0;
  int64_t count = 0, outside = 0;
  for (int k = 0; k < kSeamRows; ++k) {
    const SeamRow r = seamRow(k, samples, ta, job.topA, job.bottomA, tb, job.topB, job.bottomB);
    if (r.end > r.first) {
      SeamSpan& span = spans[used++];
      span = {texel(ta, r.rowA, r.columnA + r.first), texel(tb, r.rowB, r.columnB + r.first), r.end - r.first};
      span.readAhead = blockFits(ta, span.a, span.pixels) && blockFits(tb, span.b, span.pixels);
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
  lv::parallelFor(count, std::min(count, searchThreads()),
                  [&](int k) { outcomes[static_cast<size_t>(k)] = scoreSeam(jobs[static_cast<size_t>(k)]); });
  return outcomes;
}
