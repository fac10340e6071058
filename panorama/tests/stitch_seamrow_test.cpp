// The vector forms of the seam passes against the plain form: equal to the last bit on
// random rows of every length, at the extremes of the byte range and of the mean, and on
// rows long enough to carry the vector sums past their 16- and 32-bit lanes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "panorama/stitch.h"

namespace {

std::vector<SeamKernel> vectorKernels() {
  std::vector<SeamKernel> kernels = {SeamKernel::sse2};
  if (bestSeamKernel() == SeamKernel::avx2) kernels.push_back(SeamKernel::avx2);
  return kernels;
}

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
// squares (510 x 510 per pixel).
TEST(SeamRow, LargestDifferencesAreCountedWhole) {
  const int pixels = 4000;
  std::vector<uint8_t> a(3 * pixels, 255), b(3 * pixels, 0);
  const int32_t mean[3] = {-255, -255, -255};
  for (SeamKernel kernel : vectorKernels()) {
    int64_t sums[3] = {0, 0, 0};
    seamRowSums(kernel, a.data(), b.data(), pixels, sums);
    for (int64_t s : sums) EXPECT_EQ(s, 255 * pixels);
    EXPECT_EQ(seamRowTotal(kernel, a.data(), b.data(), pixels, mean), int64_t(510) * 510 * pixels);
  }
}

}  // namespace
