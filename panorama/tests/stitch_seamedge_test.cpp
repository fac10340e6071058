// A seam score reads only its textures' pixels, wherever its band lies. The vector forms
// read a row's partial last block in place when the block lies inside both textures;
// here each texture ends where readable memory ends (a page no access may touch follows
// it), so a read past a texture stops the test in every build, not only under the
// sanitizers.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "panorama/stitch.h"
#include "panorama/tests/seamkernels.h"

namespace {

// A copy of a texture's bytes whose last byte is the last one before a page that may not
// be read.
class GuardedTexture {
 public:
  explicit GuardedTexture(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t used = (bytes.size() + page - 1) / page * page;
    mapped_ = used + page;
    void* base = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("no memory for a guarded texture");
    base_ = static_cast<uint8_t*>(base);
    if (mprotect(base_ + used, page, PROT_NONE) != 0) throw std::runtime_error("no guard page");
    pixels_ = base_ + used - bytes.size();
    if (!bytes.empty()) std::memcpy(pixels_, bytes.data(), bytes.size());
  }
  ~GuardedTexture() { munmap(base_, mapped_); }
  GuardedTexture(const GuardedTexture&) = delete;
  GuardedTexture& operator=(const GuardedTexture&) = delete;
  uint8_t* pixels() const { return pixels_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* pixels_ = nullptr;
  size_t mapped_ = 0;
};

// Seams of many band widths (30 samples a row is the default, the others give tails of
// every length), placed across both edges of the textures and down to their last row,
// over textures narrower than a block and only a few rows high. Each score equals that
// of the same textures with differing bytes to spare after them.
TEST(SeamEdge, ScoresOfSeamsAtEveryEdgeReadOnlyTheirTextures) {
  std::mt19937 random(90);
  const int widths[] = {1, 2, 5, 15, 16, 17, 31, 47, 64, 100};
  const int heights[] = {1, 2, 3, 7};
  const int bands[] = {1, 2, 5, 10, 11, 16, 17, 40};
  int scored = 0;
  for (int width : widths)
    for (int height : heights)
      for (int band : bands)
        for (int trial = 0; trial < 6; ++trial) {
          const size_t size = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
          TexturePair t = randomTextures(size, 128, random);
          const GuardedTexture guardedA(t.a), guardedB(t.b);
          std::uniform_real_distribution<float> column(-3.0f * band, width + 3.0f * band);
          std::uniform_real_distribution<float> row(-1.0f, height + 1.0f);
          SeamJob job;
          job.kind = SeamJob::kScored;
          job.band = band;
          // Every other seam ends on the last row in both textures.
          job.topA = CVector(column(random), row(random), 0);
          job.bottomA = CVector(column(random), trial % 2 ? height - 1.0f : row(random), 0);
          job.topB = CVector(column(random), row(random), 0);
          job.bottomB = CVector(column(random), trial % 2 ? height - 1.0f : row(random), 0);
          job.textureA = {guardedA.pixels(), width, height};
          job.textureB = {guardedB.pixels(), width, height};
          const SeamOutcome guarded = scoreSeam(job);
          job.textureA = {t.spareA.data(), width, height};
          job.textureB = {t.spareB.data(), width, height};
          const SeamOutcome spare = scoreSeam(job);
          EXPECT_EQ(guarded.score, spare.score) << width << " x " << height << ", band " << band;
          for (int c = 0; c < 3; ++c) EXPECT_EQ(guarded.correction[c], spare.correction[c]);
          scored += guarded.score > 0.0f;
        }
  // Most seams overlap both textures: the test scores real bands, not empty ones.
  EXPECT_GT(scored, 1000);
}

// Every form, whichever one the processor's seam scores use: bands whose rows run to the
// end of a row of a texture, ending on its last row, starting at every column, rows read
// in place wherever a score would read them so (seamTailFits) and copied elsewhere. The
// sums and totals are those of the plain form.
TEST(SeamEdge, EveryFormReadsABandAtATexturesEndInsideIt) {
  std::mt19937 random(91);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int32_t> mean(-255, 255);
  for (int width : {1, 3, 15, 16, 17, 33, 47, 100})
    for (int height : {1, 2, 5}) {
      const size_t size = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
      std::vector<uint8_t> bytesA(size), bytesB(size);
      for (uint8_t& v : bytesA) v = static_cast<uint8_t>(byte(random));
      for (uint8_t& v : bytesB) v = static_cast<uint8_t>(byte(random));
      const GuardedTexture a(bytesA), b(bytesB);
      for (int column = 0; column < width; ++column) {
        std::vector<SeamSpan> spans;
        for (int row = 0; row < height; ++row) {
          const size_t start = 3 * (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column));
          SeamSpan span{a.pixels() + start, b.pixels() + start, width - column};
          span.readAhead = seamTailFits({a.pixels(), width, height}, span.a, span.pixels) &&
                           seamTailFits({b.pixels(), width, height}, span.b, span.pixels);
          spans.push_back(span);
        }
        const int32_t m[3] = {mean(random), mean(random), mean(random)};
        int64_t plain[3] = {0, 0, 0};
        seamBandSums(SeamKernel::plain, spans.data(), height, plain);
        const int64_t plainTotal = seamBandTotal(SeamKernel::plain, spans.data(), height, m);
        for (SeamKernel kernel : vectorKernels()) {
          int64_t sums[3] = {0, 0, 0};
          seamBandSums(kernel, spans.data(), height, sums);
          for (int c = 0; c < 3; ++c)
            EXPECT_EQ(sums[c], plain[c]) << "form " << int(kernel) << ", " << width << " x " << height << ", column "
                                         << column;
          EXPECT_EQ(seamBandTotal(kernel, spans.data(), height, m), plainTotal)
              << "form " << int(kernel) << ", " << width << " x " << height << ", column " << column;
        }
      }
    }
}

}  // namespace
