// The vector forms of the seam passes against the plain form: equal to the last bit on
// random rows of every length, at the extremes of the byte range and of the mean, and on
// rows long enough to carry the vector sums past their 16- and 32-bit lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "panorama/stitch.h"
#include "panorama/tests/seamkernels.h"

namespace {

struct RowCase {
  const char* name;
  int pixels;
  int low, high;  // byte range of both rows
  int32_t mean[3];
};

void expectSameRow(const RowCase& c, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(c.low, c.high);
  // One spare byte before and after: the kernels must read only the row.
  std::vector<uint8_t> a(3 * static_cast<size_t>(c.pixels) + 2), b(a.size());
  for (uint8_t& v : a) v = static_cast<uint8_t>(byte(random));
  for (uint8_t& v : b) v = static_cast<uint8_t>(byte(random));
  int64_t plain[3] = {0, 0, 0};
  seamRowSums(SeamKernel::plain, a.data() + 1, b.data() + 1, c.pixels, plain);
  const int64_t plainTotal = seamRowTotal(SeamKernel::plain, a.data() + 1, b.data() + 1, c.pixels, c.mean);
  for (SeamKernel kernel : vectorKernels()) {
    int64_t sums[3] = {0, 0, 0};
    seamRowSums(kernel, a.data() + 1, b.data() + 1, c.pixels, sums);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(sums[ch], plain[ch]) << c.name << " channel " << ch;
    EXPECT_EQ(seamRowTotal(kernel, a.data() + 1, b.data() + 1, c.pixels, c.mean), plainTotal) << c.name;
  }
}

TEST(SeamRow, VectorFormsEqualThePlainForm) {
  std::mt19937 random(26);
  const RowCase cases[] = {
      {"empty", 0, 0, 255, {0, 0, 0}},
      {"one pixel", 1, 0, 255, {3, -7, 11}},
      {"one block less one", 15, 0, 255, {-20, 5, 0}},
      {"one block", 16, 0, 255, {1, 2, 3}},
      {"a band of 1600 pixels", 480, 0, 255, {-13, 40, 2}},
      {"only extremes", 97, 0, 255, {255, -255, 0}},
      {"bright against dark", 300, 250, 255, {-255, -255, -255}},
      {"past the 16-bit lanes", 128 * 16 * 3 + 5, 200, 255, {0, 0, 0}},
      {"past the 32-bit flush", 513 * 16 + 9, 0, 255, {255, 255, 255}},
  };
  for (const RowCase& c : cases) expectSameRow(c, random);
  // Every length up to a few blocks, with random means.
  std::uniform_int_distribution<int32_t> mean(-255, 255);
  for (int pixels = 0; pixels < 100; ++pixels) {
    RowCase c{"random", pixels, 0, 255, {mean(random), mean(random), mean(random)}};
    expectSameRow(c, random);
  }
}

// Rows of one extreme against the other: the sums are at their largest, and so are the
// squares (510 x 510 per pixel), over more pixels than a 32-bit lane of any form holds
// the squares of (4128 blocks of 32 pixels, the widest form's).
TEST(SeamRow, LargestDifferencesAreCountedWhole) {
  const int pixels = 4200 * 32 + 7;
  std::vector<uint8_t> a(3 * pixels, 255), b(3 * pixels, 0);
  const int32_t mean[3] = {-255, -255, -255};
  for (SeamKernel kernel : vectorKernels()) {
    int64_t sums[3] = {0, 0, 0};
    seamRowSums(kernel, a.data(), b.data(), pixels, sums);
    for (int64_t s : sums) EXPECT_EQ(s, 255 * pixels);
    EXPECT_EQ(seamRowTotal(kernel, a.data(), b.data(), pixels, mean), int64_t(510) * 510 * pixels);
  }
}

// A band of rows as a seam score reads it: rows of every length with tails that do not
// fill a block, the vector sums carried from row to row past their 16-bit lanes (more
// than 128 blocks in all) and their 32-bit lanes (more than 512). The band's sums and
// total are those of its rows one by one in the plain form, whether a row's partial last
// block is copied or read in place past the row's end (over bytes that differ and must
// not count).
TEST(SeamRow, ABandEqualsItsRowsInThePlainForm) {
  std::mt19937 random(44);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 700);
  std::uniform_int_distribution<int32_t> mean(-255, 255);
  for (int round = 0; round < 40; ++round) {
    const bool readAhead = round % 2 == 1;
    std::vector<std::vector<uint8_t>> rowsA, rowsB;
    std::vector<SeamSpan> spans;
    std::vector<int> pixelCounts;
    const int count = round < 2 ? 0 : 1 + round / 2 * 5;
    for (int r = 0; r < count; ++r) {
      const int pixels = r % 7 == 0 ? r % 16 : length(random);
      pixelCounts.push_back(pixels);
      // A row's bytes, then those a block read in place may reach past it.
      rowsA.emplace_back(3 * static_cast<size_t>(pixels) + 48);
      rowsB.emplace_back(rowsA.back().size());
      for (uint8_t& v : rowsA.back()) v = static_cast<uint8_t>(round % 8 >= 6 ? 255 : byte(random));
      for (uint8_t& v : rowsB.back()) v = static_cast<uint8_t>(round % 8 >= 6 ? 0 : byte(random));
    }
    for (int r = 0; r < count; ++r) {
      spans.push_back({rowsA[size_t(r)].data(), rowsB[size_t(r)].data(), pixelCounts[size_t(r)]});
      spans.back().readAhead = readAhead;
    }
    const int32_t m[3] = {mean(random), mean(random), round % 8 >= 6 ? -255 : mean(random)};
    int64_t plain[3] = {0, 0, 0};
    int64_t plainTotal = 0;
    for (const SeamSpan& row : spans) {
      seamRowSums(SeamKernel::plain, row.a, row.b, row.pixels, plain);
      plainTotal += seamRowTotal(SeamKernel::plain, row.a, row.b, row.pixels, m);
    }
    for (SeamKernel kernel : vectorKernels()) {
      int64_t sums[3] = {0, 0, 0};
      seamBandSums(kernel, spans.data(), count, sums);
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(sums[ch], plain[ch]) << "round " << round << " channel " << ch;
      EXPECT_EQ(seamBandTotal(kernel, spans.data(), count, m), plainTotal) << "round " << round;
    }
  }
}

// A seam score reads only its textures' pixels. Its band here reaches the last column
// of both textures, and down to the last row, where a row's partial last block cannot
// be read in place (the sanitizer build catches a read past an exact-size texture); it
// scores what the same band scores in textures with bytes to spare after them.
TEST(SeamRow, AScoreAtTheTexturesEndReadsNothingPastThem) {
  constexpr int kWidth = 47, kHeight = 20, kBand = 10;  // 30 samples a row
  std::mt19937 random(7);
  TexturePair t = randomTextures(3 * size_t{kWidth} * kHeight, 64, random);
  SeamJob job;
  job.kind = SeamJob::kScored;
  job.band = kBand;
  // The band's first column is 29 pixels before the end: a block and a 13-pixel tail.
  const float x = kWidth - 29 + 15;
  job.topA = job.topB = CVector(x, 0, 0);
  job.bottomA = job.bottomB = CVector(x, kHeight - 1, 0);
  auto scored = [&](std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
    job.textureA = {a.data(), kWidth, kHeight};
    job.textureB = {b.data(), kWidth, kHeight};
    return scoreSeam(job);
  };
  const SeamOutcome exact = scored(t.a, t.b);
  const SeamOutcome spare = scored(t.spareA, t.spareB);
  EXPECT_GT(exact.score, 0.0f);
  EXPECT_EQ(exact.score, spare.score);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(exact.correction[c], spare.correction[c]);
}

// Where a band's rows lie, in the form a score uses (four rows at a time) against the
// plain one: the same rows and columns for ordinary seam ends, ends on and just off
// whole pixels, ends far outside the textures or not numbers at all, and textures one
// row high.
TEST(SeamRow, TheBandsRowsLieWhereThePlainFormPutsThem) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float specials[] = {0.0f, -0.0f, -0.5f, -0.99f, -1.0f, 0.5f, 1199.0f, 1199.5f, 1200.0f,
                            -1e8f, 1e8f, 2e8f, -3e9f, kInf, -kInf, kNaN};
  std::mt19937 random(105);
  std::uniform_real_distribution<float> ordinary(-300.0f, 1900.0f);
  std::uniform_int_distribution<int> pick(0, 3 * static_cast<int>(std::size(specials)) - 1), band(1, 200);
  auto value = [&] {
    const int p = pick(random);
    return p < static_cast<int>(std::size(specials)) ? specials[p] : ordinary(random);
  };
  for (int round = 0; round < 2000; ++round) {
    SeamJob job;
    job.band = band(random);
    job.textureA.height = round % 10 == 0 ? 1 : 1200;
    job.textureB.height = round % 7 == 0 ? 1 : 900;
    job.topA = CVector(value(), value(), 0), job.bottomA = CVector(value(), value(), 0);
    job.topB = CVector(value(), value(), 0), job.bottomB = CVector(value(), value(), 0);
    SeamBandRows plain, vector;
    std::memset(&vector, 0x5a, sizeof vector);
    seamBandRowsPlain(job, plain);
    seamBandRows(job, vector);
    for (int k = 0; k < kSeamRows; ++k) {
      ASSERT_EQ(vector.rowA[k], plain.rowA[k]) << "round " << round << " row " << k;
      ASSERT_EQ(vector.rowB[k], plain.rowB[k]) << "round " << round << " row " << k;
      ASSERT_EQ(vector.columnA[k], plain.columnA[k]) << "round " << round << " row " << k;
      ASSERT_EQ(vector.columnB[k], plain.columnB[k]) << "round " << round << " row " << k;
    }
  }
}

}  // namespace
