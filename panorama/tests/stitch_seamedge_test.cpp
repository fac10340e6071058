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
  std::uniform_int_distribution<int> byte(0, 255);
  const int widths[] = {1, 2, 5, 15, 16, 17, 31, 47, 64, 100};
  const int heights[] = {1, 2, 3, 7};
  const int bands[] = {1, 2, 5, 10, 11, 16, 17, 40};
  int scored = 0;
  for (int width : widths)
    for (int height : heights)
      for (int band : bands)
        for (int trial = 0; trial < 6; ++trial) {
          const size_t size = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
          std::vector<uint8_t> a(size), b(size);
          for (uint8_t& v : a) v = static_cast<uint8_t>(byte(random));
          for (uint8_t& v : b) v = static_cast<uint8_t>(byte(random));
          std::vector<uint8_t> spareA(a), spareB(b);
          spareA.resize(size + 128, 0x5a);
          spareB.resize(size + 128, 0xa5);
          const GuardedTexture guardedA(a), guardedB(b);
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
          job.textureA = {spareA.data(), width, height};
          job.textureB = {spareB.data(), width, height};
          const SeamOutcome spare = scoreSeam(job);
          EXPECT_EQ(guarded.score, spare.score) << width << " x " << height << ", band " << band;
          for (int c = 0; c < 3; ++c) EXPECT_EQ(guarded.correction[c], spare.correction[c]);
          scored += guarded.score > 0.0f;
        }
  // Most seams overlap both textures: the test scores real bands, not empty ones.
  EXPECT_GT(scored, 1000);
}

}  // namespace
