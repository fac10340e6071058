// The AVX2 white bilinear run against the SSE2 one it stands in for: the same colour and
// depth bytes, and the same depth and pointers after the run, over many random runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/ddraw/whitespan.h"

namespace {

using namespace lv::dd::raster;

struct Buffers {
  std::vector<uint32_t> colour, depth;
};

// Up to eight runs one after another, as a span gives them: 16 pixels each but the last.
struct RunCase {
  uint32_t width, height;
  int shift;
  int runs;
  RunStart starts[8];
  int64_t n, z, zStep;  // n: the pixels of all the runs
  int64_t start;        // the first run's first pixel in the row
};

constexpr int64_t kRowPixels = 160;

// A texture of random texels, a row of random colours and depths around the run's own
// (so that about half its pixels are hidden), drawn by the form asked for.
struct RunRig {
  std::vector<uint32_t> texels;
  PowerOfTwoLevel level{};
  Buffers before;

  RunRig(const RunCase& c, std::mt19937& random) {
    texels.resize(size_t{c.width} * c.height);
    for (uint32_t& t : texels) t = random();
    const LevelView view{texels.data(), c.width, c.height, true, 0, 0, c.width, c.height};
    level = powerOfTwoLevel(view);
    before.colour.resize(kRowPixels);
    before.depth.resize(kRowPixels);
    for (uint32_t& p : before.colour) p = random();
    for (int64_t k = 0; k < kRowPixels; ++k) {
      const int64_t at = k - c.start;
      const uint32_t own = static_cast<uint32_t>((c.z + at * c.zStep) >> c.shift);
      // The pixel's own depth, one either side, or anything.
      const uint32_t choice = random() % 4;
      before.depth[k] = choice == 3 ? static_cast<uint32_t>(random()) : own + choice - 1;
    }
  }

  struct Result {
    Buffers buffers;
    int64_t z;
    int64_t colourAdvance, depthAdvance;
  };

  Result draw(const RunCase& c, bool vector) const {
    Result r{before, c.z, 0, 0};
    uint8_t* const cp0 = reinterpret_cast<uint8_t*>(r.buffers.colour.data() + c.start);
    uint8_t* const zp0 = reinterpret_cast<uint8_t*>(r.buffers.depth.data() + c.start);
    uint8_t *cp = cp0, *zp = zp0;
    if (vector) {
      whiteBilinearRunsAvx2(level, c.shift, c.starts, c.runs, c.n, r.z, c.zStep, cp, zp);
    } else {
      for (int k = 0; k < c.runs; ++k) {
        const RunStart& s = c.starts[k];
        whiteBilinearRun<DepthMode::Z32>(level, c.shift, std::min<int64_t>(16, c.n - 16 * k), s.u, s.v, s.du, s.dv, r.z,
                                         c.zStep, cp, zp);
      }
    }
    r.colourAdvance = cp - cp0, r.depthAdvance = zp - zp0;
    return r;
  }
};

int64_t randomIn(std::mt19937& random, int64_t low, int64_t high) {
  return std::uniform_int_distribution<int64_t>(low, high)(random);
}

RunCase randomCase(std::mt19937& random) {
  RunCase c{};
  c.width = 1u << randomIn(random, 0, 9);
  c.height = 1u << randomIn(random, 0, 8);
  c.shift = random() % 2 ? 16 : 24;  // 32- and 24-bit depth buffers
  c.runs = static_cast<int>(randomIn(random, 1, 8));
  c.n = 16 * (c.runs - 1) + randomIn(random, 1, 16);
  c.start = randomIn(random, 0, kRowPixels - c.n);
  // As a span gives them: in [0, period) less half a texel, steps of either sign up to the
  // span's clamp, often below a texel (a magnified view) and at times zero.
  for (int k = 0; k < c.runs; ++k) {
    RunStart& s = c.starts[k];
    s.u = randomIn(random, 0, (int64_t{c.width} << 16) - 1) - 32768;
    s.v = randomIn(random, 0, (int64_t{c.height} << 16) - 1) - 32768;
    const int64_t limit = random() % 3 == 0 ? 33554432 : 65536;
    s.du = random() % 8 == 0 ? 0 : randomIn(random, -limit, limit);
    s.dv = random() % 8 == 0 ? 0 : randomIn(random, -limit, limit);
  }
  // Depths well inside (0, 1) in 16.48 fixed point, as narrow spans have them.
  c.z = randomIn(random, int64_t{1} << 40, (int64_t{1} << 48) - (int64_t{1} << 40));
  c.zStep = randomIn(random, -(int64_t{1} << 30), int64_t{1} << 30);
  return c;
}

// The AVX2 forms run only where the machine has AVX2.
class WhiteSpanAvx2 : public testing::Test {
 protected:
  void SetUp() override {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this machine has no AVX2";
  }
};

TEST_F(WhiteSpanAvx2, RunGivesTheSameBytesAsTheSse2Run) {
  std::mt19937 random(20261225);
  int hidden = 0, wrapped = 0;
  for (int round = 0; round < 20000; ++round) {
    const RunCase c = randomCase(random);
    const RunRig rig(c, random);
    const RunRig::Result reference = rig.draw(c, false), vector = rig.draw(c, true);
    SCOPED_TRACE(testing::Message() << "round " << round << ": " << c.width << " x " << c.height << " texels, "
                                    << c.runs << " runs of " << c.n << " pixels from " << c.start << ", z " << c.z
                                    << " + " << c.zStep << " >> " << c.shift);
    ASSERT_EQ(vector.buffers.colour, reference.buffers.colour);
    ASSERT_EQ(vector.buffers.depth, reference.buffers.depth);
    ASSERT_EQ(vector.z, reference.z);
    ASSERT_EQ(vector.colourAdvance, 4 * c.n);
    ASSERT_EQ(vector.depthAdvance, 4 * c.n);
    ASSERT_EQ(reference.colourAdvance, 4 * c.n);
    for (int64_t k = c.start; k < c.start + c.n; ++k)
      if (reference.buffers.depth[k] == rig.before.depth[k] && reference.buffers.colour[k] == rig.before.colour[k])
        ++hidden;
    for (int64_t k = 0; k < c.n; ++k) {
      const RunStart& s = c.starts[k / 16];
      if (c.width > 1 && (((s.u + (k % 16) * s.du) >> 16) & (c.width - 1)) == c.width - 1) ++wrapped;
    }
  }
  // The cases reached both sides of the depth test, and pixels whose right texel is the
  // first of their row.
  EXPECT_GT(hidden, 10000);
  EXPECT_GT(wrapped, 10000);
}

// A walk over a texture of up to 65536 texels a side: perspective (q from 1/1000 to 2 and
// across zero, exactly zero at times), coordinates far outside the texture at times, steps
// of either sign.
TextureWalk randomWalk(std::mt19937& random) {
  auto real = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
  TextureWalk w;
  w.width = 1u << randomIn(random, 0, 16);
  w.height = 1u << randomIn(random, 0, 16);
  const int kind = static_cast<int>(random() % 6);
  w.q0 = kind == 0 ? 0.0f : (kind == 1 ? real(-0.01f, 0.01f) : real(0.001f, 2.0f));
  w.qdx = kind == 0 && random() % 2 ? 0.0f : real(-1e-3f, 1e-3f);
  const float reach = kind == 2 ? 1e7f : static_cast<float>(std::max(w.width, w.height)) * 4.0f;
  w.u0 = real(-reach, reach) * w.q0, w.v0 = real(-reach, reach) * w.q0;
  w.udx = real(-4.0f, 4.0f) * (kind == 3 ? 1e6f : 1.0f), w.vdx = real(-4.0f, 4.0f);
  return w;
}

TEST_F(WhiteSpanAvx2, RunStartsAreTheWalksSegments) {
  std::mt19937 random(7);
  int zeroSteps = 0, outside = 0;
  for (int round = 0; round < 20000; ++round) {
    TextureWalk walk = randomWalk(random);
    const int64_t first = randomIn(random, 0, 4000);
    const int count = static_cast<int>(randomIn(random, 1, 8));
    RunStart starts[8];
    runStartsAvx2(walk, first, count, starts);
    for (int k = 0; k < count; ++k) {
      walk.segment(first + 16 * k);
      SCOPED_TRACE(testing::Message() << "round " << round << ", run " << k << ": q " << walk.q0 << " + " << walk.qdx
                                      << ", u " << walk.u0 << " + " << walk.udx << ", v " << walk.v0 << " + "
                                      << walk.vdx << ", " << walk.width << " x " << walk.height);
      ASSERT_EQ(starts[k].u, walk.u - 32768);
      ASSERT_EQ(starts[k].v, walk.v - 32768);
      ASSERT_EQ(starts[k].du, walk.du);
      ASSERT_EQ(starts[k].dv, walk.dv);
      zeroSteps += walk.du == 0;
      outside += walk.u == 0;
    }
  }
  // The walks reached steps that are not finite (q of 0) and coordinates outside the range.
  EXPECT_GT(zeroSteps, 1000);
  EXPECT_GT(outside, 1000);
}

TEST(WhiteSpan, Avx2RunsOnlyWhereItsCoordinatesHoldTheTexels) {
  auto levelOf = [](uint32_t width, uint32_t height) {
    return powerOfTwoLevel(LevelView{nullptr, width, height, true, 0, 0, width, height});
  };
  EXPECT_TRUE(avx2RunFits(levelOf(1, 1)));
  EXPECT_TRUE(avx2RunFits(levelOf(65536, 16384)));
  EXPECT_FALSE(avx2RunFits(levelOf(131072, 1)));
  EXPECT_FALSE(avx2RunFits(levelOf(1, 131072)));
  EXPECT_FALSE(avx2RunFits(levelOf(65536, 65536)));
}

}  // namespace
