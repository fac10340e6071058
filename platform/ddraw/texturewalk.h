#pragma once
// The texture coordinates of a span: divided exactly every 16 pixels and stepped in fixed
// point between (TextureWalk), with the conversions they take. Internal to the rasteriser
// (and its tests).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lv::dd::raster {

// floor() of a value known to fit in 64 bits, without a library call.
[[gnu::always_inline]] inline int64_t floorToInt(double x) {
  const int64_t t = static_cast<int64_t>(x);
  return t - (x < static_cast<double>(t) ? 1 : 0);
}

inline float log2Approximation(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  return static_cast<float>(static_cast<int32_t>(bits >> 23) - 127) + static_cast<float>(bits & 0x7FFFFF) * (1.0f / 8388608.0f);
}

// A coordinate in texels as 16.16 fixed point, brought into [0, period) first, which the
// wrapping addressing allows.
[[gnu::always_inline]] inline int64_t toFixed(float u, uint32_t period) {
  if (!(u > -4194304.0f && u < 4194304.0f)) return 0;
  const int64_t fixed = floorToInt(static_cast<double>(u) * 65536.0);
  const int64_t span = int64_t{period} << 16;
  if ((period & (period - 1)) == 0) return fixed & (span - 1);
  const int64_t m = fixed % span;
  return m < 0 ? m + span : m;
}

inline int64_t clampStep(double step) {
  constexpr double limit = 33554432.0;  // 2^25: sixteen steps stay far inside 32 bits
  return static_cast<int64_t>(step > limit ? limit : (step < -limit ? -limit : step));
}

// Texture coordinates along a span: divided exactly every 16 pixels and stepped in fixed
// point between; the level of detail is found at the same points and interpolated.
struct TextureWalk {
  float q0 = 0, u0 = 0, v0 = 0, qdx = 0, udx = 0, vdx = 0, qdy = 0, udy = 0, vdy = 0;
  uint32_t width = 1, height = 1;
  bool lodWanted = false;
  int64_t u = 0, v = 0, du = 0, dv = 0;
  float lod = 0, dlod = 0;
  int remaining = 0;
  int64_t index = 0;
  // The level of detail needs the exact values at both ends of a segment: the far end's
  // are kept for the next segment of the row, which starts there.
  int64_t nextIndex = -1;
  float nextU = 0, nextV = 0, nextLod = 0;

  void exact(float i, float& uo, float& vo, float& lo) const {
    float w;
    exact(i, uo, vo, lo, w);
  }
  void exact(float i, float& uo, float& vo, float& lo, float& w) const {
    const float q = q0 + qdx * i;
    w = q != 0.0f ? 1.0f / q : 0.0f;
    uo = (u0 + udx * i) * w;
    vo = (v0 + vdx * i) * w;
    lo = 0.0f;
    if (lodWanted) {
      const float dudx = (udx - uo * qdx) * w, dvdx = (vdx - vo * qdx) * w;
      const float dudy = (udy - uo * qdy) * w, dvdy = (vdy - vo * qdy) * w;
      const float rho = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
      lo = rho > 0.0f && rho < 1e30f ? 0.5f * log2Approximation(rho) : 0.0f;
    }
  }
  // Without a level of detail to follow, the steps come from the derivative at the
  // segment's start, which costs no second division.
  [[gnu::always_inline]] void segment(int64_t start) {
    index = start;
    float ua, va, la, w = 0.0f;
    if (lodWanted && start != 0 && start == nextIndex)
      ua = nextU, va = nextV, la = nextLod;
    else
      exact(static_cast<float>(start), ua, va, la, w);
    u = toFixed(ua, width);
    v = toFixed(va, height);
    if (lodWanted) {
      float ub, vb, lb;
      exact(static_cast<float>(start + 16), ub, vb, lb);
      nextIndex = start + 16, nextU = ub, nextV = vb, nextLod = lb;
      du = std::isfinite(ub - ua) ? clampStep((static_cast<double>(ub) - ua) * 4096.0) : 0;
      dv = std::isfinite(vb - va) ? clampStep((static_cast<double>(vb) - va) * 4096.0) : 0;
      lod = la;
      dlod = (lb - la) * (1.0f / 16.0f);
    } else {
      const float dudx = (udx - ua * qdx) * w, dvdx = (vdx - va * qdx) * w;
      du = std::isfinite(dudx) ? clampStep(static_cast<double>(dudx) * 65536.0) : 0;
      dv = std::isfinite(dvdx) ? clampStep(static_cast<double>(dvdx) * 65536.0) : 0;
    }
    remaining = 16;
  }
  void step() {
    if (--remaining == 0) {
      segment(index + 16);
    } else {
      u += du, v += dv, lod += dlod;
    }
  }
};

}  // namespace lv::dd::raster
