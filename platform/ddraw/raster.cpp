#include "platform/ddraw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "platform/ddraw/rastertexture.h"
#include "platform/ddraw/textureimage.h"
#include "platform/ddraw/texturewalk.h"
#include "platform/ddraw/whitespan.h"

namespace lv::dd {

namespace {

using namespace raster;

constexpr float kGuard = 1 << 20;  // screen coordinates beyond this are never rasterised
constexpr double kDepthScale = 281474976710656.0;  // 2^48: depth in 16.48 fixed point
constexpr double kColourScale = 65536.0;           // colours, fog: 16.16 fixed point

const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Fragment {
  int32_t r, g, b, a, sr, sg, sb, fog;
  int64_t u, v;  // level-0 texel coordinates in 16.16 fixed point
  float lod;
  uint32_t z;
};

inline int32_t clampByte(int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int32_t>(v)); }

inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}


inline bool depthPasses(DWORD func, uint32_t incoming, uint32_t stored) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return incoming < stored;
    case D3DCMP_EQUAL: return incoming == stored;
    case D3DCMP_LESSEQUAL: return incoming <= stored;
    case D3DCMP_GREATER: return incoming > stored;
    case D3DCMP_NOTEQUAL: return incoming != stored;
    case D3DCMP_GREATEREQUAL: return incoming >= stored;
    default: return true;
  }
}

inline uint32_t argument(DWORD arg, uint32_t texel, uint32_t diffuse, uint32_t factor) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: return texel;
    case D3DTA_TFACTOR: return factor;
    default: return diffuse;
  }
}

inline uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 255; }

uint32_t colourOperation(DWORD op, uint32_t a1, uint32_t a2, int shift) {
  const uint32_t x = channel(a1, shift), y = channel(a2, shift);
  switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE2X: return std::min<uint32_t>(255, 2 * mul255(x, y));
    case D3DTOP_MODULATE4X: return std::min<uint32_t>(255, 4 * mul255(x, y));
    case D3DTOP_ADD: return std::min<uint32_t>(255, x + y);
    default: return mul255(x, y);
  }
}

uint32_t blendFactor(DWORD factor, uint32_t s, uint32_t sa, uint32_t d, uint32_t da) {
  switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return 255 - s;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return da;
    case D3DBLEND_INVDESTALPHA: return 255 - da;
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return 255 - d;
    case D3DBLEND_SRCALPHASAT: return std::min(sa, 255 - da);
    default: return 255;
  }
}

inline uint32_t readTarget(const RasterContext& rc, const uint8_t* p) {
  if (rc.colourKind == PixelKind::XRGB8888) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v | 0xFF000000u;
  }
  return readARGB(rc.colourKind, p, nullptr);
}

// A 5-6-5 pixel of 8-bit channels; dithered, each channel first gains its share of the
// pixel's threshold in the 4 x 4 ordered pattern (0-15), never past the channel's top.
inline uint16_t pack565(uint32_t r, uint32_t g, uint32_t b, bool dither, uint32_t threshold) {
  uint32_t r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
  if (dither) {
    r5 = std::min<uint32_t>(31, (r + (threshold >> 1)) >> 3);
    g6 = std::min<uint32_t>(63, (g + (threshold >> 2)) >> 2);
    b5 = std::min<uint32_t>(31, (b + (threshold >> 1)) >> 3);
  }
  return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

inline void writeTarget(const RasterContext& rc, uint8_t* p, int x, int y, uint32_t r, uint32_t g, uint32_t b) {
  if (rc.colourKind == PixelKind::XRGB8888) {
    const uint32_t v = (r << 16) | (g << 8) | b;
    std::memcpy(p, &v, 4);
    return;
  }
  if (rc.colourKind == PixelKind::RGB565) {
    const uint16_t v = pack565(r, g, b, rc.dither, kBayer[y & 3][x & 3]);
    std::memcpy(p, &v, 2);
    return;
  }
  writeARGB(rc.colourKind, p, 0xFF000000u | (r << 16) | (g << 8) | b);
}

inline uint32_t readDepth(const RasterContext& rc, const uint8_t* p) {
  if (rc.depthBits == 16) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void writeDepth(const RasterContext& rc, uint8_t* p, uint32_t z) {
  if (rc.depthBits == 16) {
    const uint16_t v = static_cast<uint16_t>(z);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &z, 4);
  }
}

// Depth (0..1 in 16.48 fixed point) as the buffer's integer.
inline uint32_t depthValue(int64_t z, int bits) {
  if (z <= 0) return 0;
  const int64_t v = z >> (48 - bits);
  const int64_t max = (int64_t{1} << bits) - 1;
  return static_cast<uint32_t>(v > max ? max : v);
}

inline void shadePixel(const RasterContext& rc, const TextureSetup& ts, uint8_t* cp, uint8_t* zp, int x, int y,
                       const Fragment& f) {
  if (zp && rc.depthTest && !depthPasses(rc.depthFunc, f.z, readDepth(rc, zp))) return;
  uint32_t r = static_cast<uint32_t>(f.r), g = static_cast<uint32_t>(f.g), b = static_cast<uint32_t>(f.b),
           a = static_cast<uint32_t>(f.a);
  if (rc.texture) {
    const uint32_t texel = sampleTexture(rc, ts, f.u, f.v, f.lod);
    const uint32_t diffuse = (a << 24) | (r << 16) | (g << 8) | b;
    if (rc.colourOp != D3DTOP_DISABLE) {
      const uint32_t a1 = argument(rc.colourArg1, texel, diffuse, rc.textureFactor);
      const uint32_t a2 = argument(rc.colourArg2, texel, diffuse, rc.textureFactor);
      r = colourOperation(rc.colourOp, a1, a2, 16);
      g = colourOperation(rc.colourOp, a1, a2, 8);
      b = colourOperation(rc.colourOp, a1, a2, 0);
      if (rc.alphaOp != D3DTOP_DISABLE)
        a = colourOperation(rc.alphaOp, argument(rc.alphaArg1, texel, diffuse, rc.textureFactor),
                            argument(rc.alphaArg2, texel, diffuse, rc.textureFactor), 24);
    }
  }
  if (rc.specular) {
    r = std::min<uint32_t>(255, r + static_cast<uint32_t>(f.sr));
    g = std::min<uint32_t>(255, g + static_cast<uint32_t>(f.sg));
    b = std::min<uint32_t>(255, b + static_cast<uint32_t>(f.sb));
  }
  if (rc.fog) {
    const uint32_t k = static_cast<uint32_t>(f.fog), j = 255 - k;
    r = (r * k + ((rc.fogColour >> 16) & 255) * j + 127) / 255;
    g = (g * k + ((rc.fogColour >> 8) & 255) * j + 127) / 255;
    b = (b * k + (rc.fogColour & 255) * j + 127) / 255;
  }
  if (rc.alphaTest && !depthPasses(rc.alphaFunc, a, rc.alphaRef)) return;
  if (rc.blend) {
    const uint32_t d = readTarget(rc, cp);
    const uint32_t dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255, da = d >> 24;
    auto mix = [&](uint32_t s, uint32_t dc) {
      uint32_t fs = blendFactor(rc.sourceBlend, s, a, dc, da), fd = blendFactor(rc.destBlend, s, a, dc, da);
      if (rc.sourceBlend == D3DBLEND_BOTHSRCALPHA) fs = a, fd = 255 - a;
      if (rc.sourceBlend == D3DBLEND_BOTHINVSRCALPHA) fs = 255 - a, fd = a;
      return std::min<uint32_t>(255, (s * fs + dc * fd + 127) / 255);
    };
    r = mix(r, dr), g = mix(g, dg), b = mix(b, db);
  }
  writeTarget(rc, cp, x, y, r, g, b);
  if (zp && rc.depthWrite) writeDepth(rc, zp, f.z);
}

struct Plane {
  double dx = 0, dy = 0, base = 0;
  double at(double x, double y) const { return base + dx * x + dy * y; }
};

int64_t floorDivide(int64_t n, int64_t d) {
  int64_t q = n / d, r = n % d;
  return (r != 0 && ((r < 0) != (d < 0))) ? q - 1 : q;
}

inline int64_t clampFixed(double v) {
  constexpr double limit = 1e15;
  const double below = v < limit ? v : limit;  // a NaN becomes the limit
  return static_cast<int64_t>(below > -limit ? below : -limit);
}





// The common case without blending, alpha test, fog or specular: one template per depth
// buffer and sampler, with no per-pixel decisions. It gives the same pixels as shadePixel.
// The Mip samplers follow the level of detail; MipLinear minifies bilinearly, Mip by the
// nearest texel.
enum class Sampler { None, Point, Bilinear, Mip, MipLinear };

struct Span {
  int64_t count;
  uint8_t* cp;
  uint8_t* zp;
  int64_t z, zStep;
  int64_t c[3], cStep[3];
  TextureWalk walk;
  bool narrow;  // the colours fit in 32 bits, the depth stays inside (0, 1)
  const uint8_t* bayer;  // a dithered 16-bit target: the row's line of the ordered dither
  int64_t left;          // the span's first column
};

// Each edge bounds the span of a row: inside when -dy * Px + (dx * (Py - ay) + dy * ax)
// >= bias (Px = 256 * px, the bias 1 on edges that are not top or left). The bound is
// floor(N / D) with D = 256 |dy|, stepped from row to row without dividing.
struct Edge {
  int kind;  // 1: bounds the left end, -1: the right end, 0: horizontal
  int64_t q, r, d, stepQ, stepR;
  int64_t k, stepK;  // horizontal edges: the row is empty while k > 0
};

// The current row's span inside [minX, maxX], the edges then stepped to the next row;
// false when the row is empty.
[[gnu::always_inline]] inline bool rowExtent(Edge (&edges)[3], int64_t minX, int64_t maxX, int64_t& left,
                                             int64_t& right) {
  left = minX, right = maxX;
  for (Edge& e : edges) {
    if (e.kind == 0) {
      // A horizontal edge has no bound to step, only its side of the row.
      if (e.k > 0) left = 1, right = 0;
      e.k += e.stepK;
      continue;
    }
    if (e.kind > 0)
      left = std::max(left, -e.q);
    else
      right = std::min(right, e.q);
    e.q += e.stepQ;
    e.r += e.stepR;
    if (e.r >= e.d) e.r -= e.d, ++e.q;
  }
  return left <= right;
}

// A row's starting depth and colours in fixed point, worked out from the planes at its
// first pixel.
[[gnu::always_inline]] inline int64_t rowDepth(const Plane& pz, double sx, double sy) {
  return clampFixed(std::clamp(pz.at(sx, sy), -1.0, 2.0) * kDepthScale);
}
// Half a step up so that truncating to whole levels rounds.
[[gnu::always_inline]] inline int64_t rowColour(const Plane& p, double sx, double sy) {
  return clampFixed((p.at(sx, sy) + 0.5) * kColourScale);
}

struct TrianglePlanes {
  Plane pz, colour[8], pq, pu, pv;
};

[[gnu::always_inline]] inline void startWalk(TextureWalk& walk, const TrianglePlanes& t, double sx, double sy) {
  walk.q0 = static_cast<float>(t.pq.at(sx, sy));
  walk.u0 = static_cast<float>(t.pu.at(sx, sy));
  walk.v0 = static_cast<float>(t.pv.at(sx, sy));
}

// What a triangle's fast row loop works from.
// minY and maxY bound the triangle on the target, firstRow and lastRow the rows of it that
// the context's band draws.
struct TriangleRows : TrianglePlanes {
  Edge edges[3];
  int64_t minX, maxX, minY, maxY;
  int64_t firstRow, lastRow;
  Span span;
};

struct FastPath {
  bool usable = false;
  DepthMode depth = DepthMode::None;
  Sampler sampler = Sampler::None;
  bool modulate = false;
  bool lessEqual = true;
  bool white = false;  // every vertex's diffuse colour is exactly white
};

// Weights for bilinearMix stepped along a run instead of found per pixel: a pair of 16-bit
// lanes holds (~x, x), x the low 16 bits of the coordinate less half a texel, whose top
// byte is the weight f; ~x's top byte plus one is 256 - f. Low 16 bits add modulo 2^16,
// so stepping them in place gives exactly the bits of the 64-bit coordinate. Lanes 0-3
// follow u, lanes 4-7 v.
inline int32_t weightLanePair(int64_t x) {
  const uint32_t low = static_cast<uint32_t>(x) & 0xFFFF;
  return static_cast<int32_t>((low << 16) | (~low & 0xFFFF));
}

inline __m128i steppedWeights(int64_t u, int64_t v) {
  const int32_t pu = weightLanePair(u - 32768), pv = weightLanePair(v - 32768);
  return _mm_set_epi32(pv, pv, pu, pu);
}

inline int32_t weightStepPair(int64_t d) {
  const uint32_t low = static_cast<uint32_t>(d) & 0xFFFF;
  return static_cast<int32_t>((low << 16) | ((0x10000 - low) & 0xFFFF));
}

inline __m128i weightSteps(int64_t du, int64_t dv) {
  const int32_t pu = weightStepPair(du), pv = weightStepPair(dv);
  return _mm_set_epi32(pv, pv, pu, pu);
}

// The span's state lives in locals for the whole loop: the pixel stores go through byte
// pointers, which may alias anything in memory, so state kept in the Span would be stored
// and reloaded at every pixel. The texture walk is divided at the start of every run of 16
// pixels, exactly where TextureWalk::step would divide it, and stepped in place between.
// Narrow: the colours step in 32-bit lanes (narrowSpans), where shifting and saturating
// them gives exactly clampByte of the 64-bit sums, and the depth needs no clamping.
// Usual: the texture modulates, the depth test is LESSEQUAL and depth is written, the
// defaults, known when compiled.
// White: every vertex is white, so every pixel's diffuse colour is 255 in each channel;
// modulating by it gives the texel unchanged (mul255(x, 255) == x), so neither the colour
// nor the modulation is worked out.
// The settings a span reads, held in the row loop's locals: rc and fp could be changed by
// any pixel store as far as the compiler knows, so it would reload them for every row.
// vectorRuns: white bilinear runs over 32-bit depth take the AVX2 form.
struct SpanRules {
  int depthBits;
  bool modulate, lessEqual, depthWrite, dither;
  bool vectorRuns;
};

// A white bilinear span, run by run of 16 pixels. The walk's divisions for a batch of runs
// come first: each run's start is worked out on its own (the walk has no level of detail to
// carry from one to the next), so the divisions overlap instead of each waiting for the run
// before it to be drawn. Every run gets the coordinates segment() gives at its start.
constexpr int kRunBatch = 8;

template <DepthMode D>
[[gnu::always_inline]] inline void whiteBilinearSpan(bool vectorRuns, const PowerOfTwoLevel& level, int shift,
                                                     TextureWalk& walk, int64_t count, int64_t z, int64_t zStep,
                                                     uint8_t* cp, uint8_t* zp) {
  for (int64_t first = 0; first < count; first += 16 * kRunBatch) {
    const int runs = static_cast<int>(std::min<int64_t>(kRunBatch, (count - first + 15) / 16));
    RunStart starts[kRunBatch];
    if (D == DepthMode::Z32 && vectorRuns) {
      runStartsAvx2(walk, first, runs, starts);
    } else {
      for (int k = 0; k < runs; ++k) {
        walk.segment(first + 16 * k);
        // Half a texel back once, not at every pixel: only the samples read u and v.
        starts[k] = RunStart{walk.u - 32768, walk.v - 32768, walk.du, walk.dv};
      }
    }
    if (D == DepthMode::Z32 && vectorRuns) {
      whiteBilinearRunsAvx2(level, shift, starts, runs, std::min<int64_t>(16 * kRunBatch, count - first), z, zStep, cp,
                            zp);
      continue;
    }
    for (int k = 0; k < runs; ++k) {
      const int64_t n = std::min<int64_t>(16, count - first - 16 * k);
      const RunStart& r = starts[k];
      whiteBilinearRun<D>(level, shift, n, r.u, r.v, r.du, r.dv, z, zStep, cp, zp);
    }
  }
}

template <DepthMode D, Sampler S, bool Rgb565, bool Narrow, bool Usual, bool White>
[[gnu::always_inline]] inline void spanPixels(const SpanRules& rules, const LevelView& tex, const MipChain& mip,
                                              Span& s) {
  constexpr bool mipMapped = S == Sampler::Mip || S == Sampler::MipLinear;
  // A 16-bit buffer's depth is always the top 16 of the 48 bits.
  const int shift = D == DepthMode::Z16 ? 32 : 48 - rules.depthBits;
  const int64_t depthMax = D == DepthMode::Z16 ? 0xFFFF : (int64_t{1} << rules.depthBits) - 1;
  const bool modulate = Usual || rules.modulate, lessEqual = Usual || rules.lessEqual,
             depthWrite = Usual || rules.depthWrite;
  const int64_t count = s.count, zStep = s.zStep;
  const int64_t rStep = s.cStep[0], gStep = s.cStep[1], bStep = s.cStep[2];
  uint8_t* cp = s.cp;
  uint8_t* zp = s.zp;
  int64_t z = s.z, cr = s.c[0], cg = s.c[1], cb = s.c[2];
  // Blue, green, red and an alpha of 255 in 16.16 fixed point, in the texel's lane order.
  __m128i colour = _mm_set_epi32(255 << 16, static_cast<int32_t>(cr), static_cast<int32_t>(cg), static_cast<int32_t>(cb));
  const __m128i colourStep =
      _mm_set_epi32(0, static_cast<int32_t>(rStep), static_cast<int32_t>(gStep), static_cast<int32_t>(bStep));
  const __m128i zero = _mm_setzero_si128(), byteMax = _mm_set1_epi16(255), weightBias = _mm_set1_epi32(1);  // 1 in the (~x) lanes
  TextureWalk& walk = s.walk;
  [[maybe_unused]] const PowerOfTwoLevel level = powerOfTwoLevel(tex);
  if constexpr (S == Sampler::Bilinear && White && !Rgb565) {
    whiteBilinearSpan<D>(rules.vectorRuns, level, shift, walk, count, z, zStep, cp, zp);
    return;
  }
  for (int64_t start = 0; start < count; start += 16) {
    if constexpr (S != Sampler::None) walk.segment(start);
    int64_t u = walk.u, v = walk.v;
    const int64_t du = walk.du, dv = walk.dv;
    float lod = walk.lod;
    const float dlod = walk.dlod;
    const int64_t end = std::min<int64_t>(count, start + 16);
    LevelPair pair;
    if constexpr (mipMapped) pair = levelPairOf(mip, lod, dlod, end - start);
    __m128i weights = zero, weightStep = zero;
    if constexpr (S == Sampler::Bilinear) {
      weights = steppedWeights(u, v), weightStep = weightSteps(du, dv);
      // Half a texel back once, not at every pixel: only the sample reads u and v.
      u -= 32768, v -= 32768;
    }
    for (int64_t i = start; i < end; ++i) {
      bool visible = true;
      uint32_t zv = 0;
      if constexpr (D != DepthMode::None) {
        const int64_t shifted = z >> shift;
        if constexpr (Narrow)
          zv = static_cast<uint32_t>(shifted);
        else
          zv = static_cast<uint32_t>(z <= 0 ? 0 : (shifted > depthMax ? depthMax : shifted));
        uint32_t stored;
        if constexpr (D == DepthMode::Z16) {
          uint16_t sv;
          std::memcpy(&sv, zp, 2);
          stored = sv;
        } else {
          std::memcpy(&stored, zp, 4);
        }
        visible = lessEqual ? zv <= stored : zv < stored;
      }
      if (visible) {
        __m128i lanes = byteMax;
        if constexpr (White) {
        } else if constexpr (Narrow) {
          const __m128i whole = _mm_srai_epi32(colour, 16);
          lanes = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(whole, whole), zero), byteMax);
        } else {
          lanes = _mm_set_epi16(0, 0, 0, 0, 255, static_cast<short>(clampByte(cr >> 16)),
                                static_cast<short>(clampByte(cg >> 16)), static_cast<short>(clampByte(cb >> 16)));
        }
        if constexpr (S != Sampler::None) {
          __m128i texel;
          if constexpr (mipMapped) {
            texel = pair.whole ? pairLanes(pair, S == Sampler::MipLinear, u, v, lod) : mipLanes(mip, u, v, lod);
          } else if constexpr (S == Sampler::Bilinear) {
            const __m128i w = _mm_add_epi16(_mm_srli_epi16(weights, 8), weightBias);
            texel = bilinearMix(level, static_cast<uint32_t>(u >> 16), static_cast<uint32_t>(v >> 16),
                                _mm_shuffle_epi32(w, 0x00), _mm_shuffle_epi32(w, 0xAA));
          } else {
            texel = nearestLanes(tex, u, v);
          }
          lanes = White || !modulate ? texel : modulateLanes(texel, lanes);
        }
        const uint32_t t = packLanes(lanes);
        if constexpr (Rgb565) {
          const uint32_t r = channel(t, 16), g = channel(t, 8), b = channel(t, 0);
          const uint16_t pv = pack565(r, g, b, rules.dither, s.bayer[(s.left + i) & 3]);
          std::memcpy(cp, &pv, 2);
        } else {
          const uint32_t pv = t & 0x00FFFFFF;
          std::memcpy(cp, &pv, 4);
        }
        if constexpr (D != DepthMode::None) {
          if (depthWrite) {
            if constexpr (D == DepthMode::Z16) {
              const uint16_t zs = static_cast<uint16_t>(zv);
              std::memcpy(zp, &zs, 2);
            } else {
              std::memcpy(zp, &zv, 4);
            }
          }
        }
      }
      u += du, v += dv;
      if constexpr (S == Sampler::Bilinear) weights = _mm_add_epi16(weights, weightStep);
      if constexpr (mipMapped) lod += dlod;
      z += zStep;
      if constexpr (White) {
      } else if constexpr (Narrow) {
        colour = _mm_add_epi32(colour, colourStep);
      } else {
        cr += rStep, cg += gStep, cb += bStep;
      }
      cp += Rgb565 ? 2 : 4;
      if constexpr (D == DepthMode::Z16) zp += 2;
      if constexpr (D == DepthMode::Z32) zp += 4;
    }
  }
}

// The row loop of a triangle taking the fast spans, compiled with each span form so that
// the call, the texture views and the span's constants are set up once per triangle.
template <DepthMode D, Sampler S, bool Rgb565, bool Narrow, bool Usual, bool White = false>
void triangleRows(const RasterContext& rc, const TextureSetup& ts, const FastPath& fp, TriangleRows& t) {
  const LevelView tex = ts.levels[0];
  MipChain mip{};
  if constexpr (S == Sampler::Mip || S == Sampler::MipLinear) mip = mipChainOf(rc, ts);
  bool vectorRuns = false;
  if constexpr (S == Sampler::Bilinear && D == DepthMode::Z32 && White && !Rgb565)
    vectorRuns = avx2Runs() && avx2RunFits(powerOfTwoLevel(tex));
  const SpanRules rules{rc.depthBits, fp.modulate, fp.lessEqual, rc.depthWrite, Rgb565 && rc.dither, vectorRuns};
  uint8_t* const colour = rc.colour;
  uint8_t* const depth = rc.depth;
  const int64_t colourPitch = rc.colourPitch, depthPitch = rc.depthPitch;
  Edge edges[3] = {t.edges[0], t.edges[1], t.edges[2]};
  Span& span = t.span;
  for (int64_t py = t.firstRow; py <= t.lastRow; ++py) {
    int64_t left, right;
    if (!rowExtent(edges, t.minX, t.maxX, left, right)) continue;
    const double sx = static_cast<double>(left), sy = static_cast<double>(py);
    // Narrow: the planes stay far inside the clamps over the box, which then change nothing.
    if constexpr (D != DepthMode::None)
      span.z = Narrow ? static_cast<int64_t>(t.pz.at(sx, sy) * kDepthScale) : rowDepth(t.pz, sx, sy);
    for (int k = 0; k < 3 && !White; ++k)
      span.c[k] = Narrow ? static_cast<int64_t>((t.colour[k].at(sx, sy) + 0.5) * kColourScale) : rowColour(t.colour[k], sx, sy);
    if constexpr (S != Sampler::None) startWalk(span.walk, t, sx, sy);
    span.count = right - left + 1;
    span.left = left;
    if constexpr (Rgb565) span.bayer = kBayer[py & 3];
    span.cp = colour + py * colourPitch + left * (Rgb565 ? 2 : 4);
    if constexpr (D != DepthMode::None) span.zp = depth + py * depthPitch + left * (D == DepthMode::Z16 ? 2 : 4);
    spanPixels<D, S, Rgb565, Narrow, Usual, White>(rules, tex, mip, span);
  }
}

template <DepthMode D, Sampler S, bool Rgb565>
void fastTriangle(const RasterContext& rc, const TextureSetup& ts, const FastPath& fp, TriangleRows& t) {
  if (fp.white && fp.lessEqual && rc.depthWrite && t.span.narrow)
    triangleRows<D, S, Rgb565, true, true, true>(rc, ts, fp, t);
  else if (!t.span.narrow)
    triangleRows<D, S, Rgb565, false, false>(rc, ts, fp, t);
  else if (fp.modulate && fp.lessEqual && rc.depthWrite)
    triangleRows<D, S, Rgb565, true, true>(rc, ts, fp, t);
  else
    triangleRows<D, S, Rgb565, true, false>(rc, ts, fp, t);
}

using SpanFunction = void (*)(const RasterContext&, const TextureSetup&, const FastPath&, TriangleRows&);

template <DepthMode D, Sampler S>
SpanFunction spanFor(bool rgb565) {
  return rgb565 ? &fastTriangle<D, S, true> : &fastTriangle<D, S, false>;
}

template <DepthMode D>
SpanFunction spanFor(Sampler s, bool rgb565) {
  switch (s) {
    case Sampler::None: return spanFor<D, Sampler::None>(rgb565);
    case Sampler::Point: return spanFor<D, Sampler::Point>(rgb565);
    case Sampler::Mip: return spanFor<D, Sampler::Mip>(rgb565);
    case Sampler::MipLinear: return spanFor<D, Sampler::MipLinear>(rgb565);
    default: return spanFor<D, Sampler::Bilinear>(rgb565);
  }
}

SpanFunction spanFunction(const FastPath& fp, bool rgb565) {
  switch (fp.depth) {
    case DepthMode::None: return spanFor<DepthMode::None>(fp.sampler, rgb565);
    case DepthMode::Z16: return spanFor<DepthMode::Z16>(fp.sampler, rgb565);
    default: return spanFor<DepthMode::Z32>(fp.sampler, rgb565);
  }
}

// Whether the triangle's spans may take the narrow form: every Gouraud value they reach fits
// in 32 bits, and the depth (when tested) stays inside (0, 1), so it needs no clamping.
// Over the bounding box a plane is largest and smallest at the corners, and a span's
// fixed-point sums stray from the plane by at most one unit per pixel, far inside the
// margins left here.
bool narrowSpans(const Plane* colour, const int64_t* step, const Plane* depth, int64_t minX, int64_t maxX, int64_t minY,
                 int64_t maxY) {
  constexpr double limit = 1073741824.0;  // 2^30
  constexpr double depthMargin = 1.0 / 1048576.0;  // 2^-20
  const double xs[2] = {static_cast<double>(minX), static_cast<double>(maxX)};
  const double ys[2] = {static_cast<double>(minY), static_cast<double>(maxY)};
  for (int k = 0; k < 3; ++k)
    if (!(std::abs(static_cast<double>(step[k])) < limit)) return false;
  for (double x : xs)
    for (double y : ys) {
      for (int k = 0; k < 3; ++k)
        if (!(std::abs((colour[k].at(x, y) + 0.5) * kColourScale) < limit)) return false;
      if (depth) {
        const double z = depth->at(x, y);
        if (!(z > depthMargin && z < 1.0 - depthMargin)) return false;
      }
    }
  return true;
}

bool isDiffuseArgument(DWORD a) { return a == D3DTA_DIFFUSE || a == D3DTA_CURRENT; }

FastPath fastPathFor(const RasterContext& rc, const TextureSetup& ts, const ScreenVertex* const* v) {
  FastPath fp;
  if (rc.blend || rc.alphaTest) return fp;
  if (rc.colourKind != PixelKind::XRGB8888 && rc.colourKind != PixelKind::RGB565) return fp;
  for (int i = 0; i < 3; ++i) {
    if (rc.fog && v[i]->a[kFog] != 1.0f) return fp;
    if (rc.specular && (v[i]->a[kSpecRed] != 0.0f || v[i]->a[kSpecGreen] != 0.0f || v[i]->a[kSpecBlue] != 0.0f)) return fp;
  }
  if (rc.depth) {
    if (rc.depthFunc != D3DCMP_LESSEQUAL && rc.depthFunc != D3DCMP_LESS) return fp;
    fp.depth = rc.depthBits == 16 ? DepthMode::Z16 : DepthMode::Z32;
    fp.lessEqual = rc.depthFunc == D3DCMP_LESSEQUAL;
  }
  if (rc.texture && rc.colourOp != D3DTOP_DISABLE) {
    if (ts.count == 0 || !ts.levels[0].pow2 || (ts.needLod && !ts.shifted)) return fp;
    if (rc.colourOp == D3DTOP_MODULATE &&
        ((rc.colourArg1 == D3DTA_TEXTURE && isDiffuseArgument(rc.colourArg2)) ||
         (rc.colourArg2 == D3DTA_TEXTURE && isDiffuseArgument(rc.colourArg1))))
      fp.modulate = true;
    else if (!(rc.colourOp == D3DTOP_SELECTARG1 && rc.colourArg1 == D3DTA_TEXTURE))
      return fp;
    if (ts.needLod)
      fp.sampler = rc.minFilter == D3DTFN_LINEAR ? Sampler::MipLinear : Sampler::Mip;
    else
      fp.sampler = rc.magFilter == D3DTFG_LINEAR ? Sampler::Bilinear : Sampler::Point;
  }
  fp.white = true;
  for (int i = 0; i < 3; ++i)
    if (v[i]->a[kRed] != 1.0f || v[i]->a[kGreen] != 1.0f || v[i]->a[kBlue] != 1.0f) fp.white = false;
  fp.usable = true;
  return fp;
}

// The draw call's prepared level views, or rc's worked out into own.
const TextureSetup& texturesOf(const RasterContext& rc, TextureSetup& own) {
  if (rc.textureViews) return *rc.textureViews;
  own = textureSetup(rc);
  return own;
}

}  // namespace

void prepareTexture(RasterContext& rc) { rc.textureViews = std::make_shared<const TextureSetup>(textureSetup(rc)); }

void rasteriseTriangle(const RasterContext& rc, const ScreenVertex& a, const ScreenVertex& b0, const ScreenVertex& c0) {
  const ScreenVertex* v[3] = {&a, &b0, &c0};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    if (!(v[i]->x > -kGuard && v[i]->x < kGuard && v[i]->y > -kGuard && v[i]->y < kGuard)) return;
    X[i] = floorToInt(static_cast<double>(v[i]->x) * 256.0 + 0.5);
    Y[i] = floorToInt(static_cast<double>(v[i]->y) * 256.0 + 0.5);
  }
  int64_t area2 = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area2 == 0) return;
  if (area2 < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    area2 = -area2;
  }
  const int64_t minY = std::max<int64_t>(floorDivide(std::min({Y[0], Y[1], Y[2]}) + 255, 256), rc.clipTop);
  const int64_t maxY = std::min<int64_t>(floorDivide(std::max({Y[0], Y[1], Y[2]}), 256), rc.clipBottom - 1);
  const int64_t minX = std::max<int64_t>(floorDivide(std::min({X[0], X[1], X[2]}) + 255, 256), rc.clipLeft);
  const int64_t maxX = std::min<int64_t>(floorDivide(std::max({X[0], X[1], X[2]}), 256), rc.clipRight - 1);
  if (minY > maxY || minX > maxX) return;
  const int64_t firstRow = std::max<int64_t>(minY, rc.bandTop), lastRow = std::min<int64_t>(maxY, rc.bandBottom - 1);
  if (firstRow > lastRow) return;

  TriangleRows t;
  t.minX = minX, t.maxX = maxX, t.minY = minY, t.maxY = maxY;
  t.firstRow = firstRow, t.lastRow = lastRow;
  Edge (&edges)[3] = t.edges;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
    const int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
    const int64_t A = -dy * 256;
    // The edges start at the band's first row; the integer sums are exact at any row.
    const int64_t k = bias - (dx * (firstRow * 256 - Y[i]) + dy * X[i]);
    Edge& e = edges[i];
    e.kind = A > 0 ? 1 : (A < 0 ? -1 : 0);
    e.k = k;
    e.stepK = -256 * dx;
    if (e.kind != 0) {
      e.d = A > 0 ? A : -A;
      e.q = floorDivide(-k, e.d);
      e.r = -k - e.q * e.d;
      e.stepQ = floorDivide(256 * dx, e.d);
      e.stepR = 256 * dx - e.stepQ * e.d;
    }
  }

  // Attribute planes over pixel coordinates.
  const double x0 = X[0] / 256.0, y0 = Y[0] / 256.0;
  const double ex1 = X[1] / 256.0 - x0, ey1 = Y[1] / 256.0 - y0, ex2 = X[2] / 256.0 - x0, ey2 = Y[2] / 256.0 - y0;
  const double inverseArea = 65536.0 / static_cast<double>(area2);
  auto plane = [&](double f0, double f1, double f2) {
    Plane p;
    p.dx = ((f1 - f0) * ey2 - (f2 - f0) * ey1) * inverseArea;
    p.dy = ((f2 - f0) * ex1 - (f1 - f0) * ex2) * inverseArea;
    p.base = f0 - p.dx * x0 - p.dy * y0;
    return p;
  };
  auto attribute = [&](int k, double scale) {
    return plane(v[0]->a[k] * scale, v[1]->a[k] * scale, v[2]->a[k] * scale);
  };
  TextureSetup own;
  const TextureSetup& ts = texturesOf(rc, own);
  const FastPath fast = fastPathFor(rc, ts, v);
  const SpanFunction fastSpanFunction = fast.usable ? spanFunction(fast, rc.colourKind == PixelKind::RGB565) : nullptr;
  // The fast spans need only the diffuse colour.
  const int colourPlanes = fastSpanFunction ? 3 : 8;
  const Plane& pz = t.pz = plane(v[0]->z, v[1]->z, v[2]->z);
  Plane* colour = t.colour;
  for (int k = 0; k < colourPlanes; ++k) colour[k] = attribute(k, 255.0);
  Plane &pq = t.pq, &pu = t.pu, &pv = t.pv;
  if (rc.texture && ts.count) {
    const double w = rc.texture->levels[0].width, h = rc.texture->levels[0].height;
    bool perspective = rc.perspective;
    for (int i = 0; i < 3; ++i)
      if (!(v[i]->rhw > 0.0f) || !std::isfinite(v[i]->rhw)) perspective = false;
    auto q = [&](int i) { return perspective ? static_cast<double>(v[i]->rhw) : 1.0; };
    pq = plane(q(0), q(1), q(2));
    pu = plane(v[0]->a[kU] * w * q(0), v[1]->a[kU] * w * q(1), v[2]->a[kU] * w * q(2));
    pv = plane(v[0]->a[kV] * h * q(0), v[1]->a[kV] * h * q(1), v[2]->a[kV] * h * q(2));
  }
  TextureWalk walk;
  walk.qdx = static_cast<float>(pq.dx), walk.qdy = static_cast<float>(pq.dy);
  walk.udx = static_cast<float>(pu.dx), walk.udy = static_cast<float>(pu.dy);
  walk.vdx = static_cast<float>(pv.dx), walk.vdy = static_cast<float>(pv.dy);
  walk.lodWanted = ts.needLod;
  if (rc.texture && ts.count) walk.width = ts.levels[0].width, walk.height = ts.levels[0].height;

  const int64_t zStep = clampFixed(pz.dx * kDepthScale);
  int64_t colourStep[8];
  for (int k = 0; k < 8; ++k) colourStep[k] = k < colourPlanes ? clampFixed(colour[k].dx * kColourScale) : 0;
  const uint32_t colourBytes = bytesPerPixel(rc.colourKind);
  const uint32_t depthBytes = rc.depthBits == 16 ? 2 : 4;
  if (fastSpanFunction) {
    Span& span = t.span;
    span.zp = nullptr, span.z = 0;
    span.zStep = zStep;
    for (int k = 0; k < 3; ++k) span.cStep[k] = colourStep[k];
    span.walk = walk;
    span.narrow = narrowSpans(colour, colourStep, fast.depth != DepthMode::None ? &pz : nullptr, minX, maxX, minY, maxY);
    fastSpanFunction(rc, ts, fast, t);
    return;
  }

  for (int64_t py = firstRow; py <= lastRow; ++py) {
    int64_t left, right;
    if (!rowExtent(edges, minX, maxX, left, right)) continue;
    const double sx = static_cast<double>(left), sy = static_cast<double>(py);
    int64_t z = rowDepth(pz, sx, sy);
    int64_t c[8];
    for (int k = 0; k < 8; ++k) c[k] = rowColour(colour[k], sx, sy);
    if (rc.texture) {
      startWalk(walk, t, sx, sy);
      walk.segment(0);
    }
    uint8_t* cp = rc.colour + py * rc.colourPitch + left * colourBytes;
    uint8_t* zp = rc.depth ? rc.depth + py * rc.depthPitch + left * depthBytes : nullptr;
    Fragment f{};
    for (int64_t px = left; px <= right; ++px) {
      f.z = depthValue(z, rc.depthBits);
      f.r = clampByte(c[0] >> 16), f.g = clampByte(c[1] >> 16), f.b = clampByte(c[2] >> 16), f.a = clampByte(c[3] >> 16);
      f.sr = clampByte(c[4] >> 16), f.sg = clampByte(c[5] >> 16), f.sb = clampByte(c[6] >> 16), f.fog = clampByte(c[7] >> 16);
      if (rc.texture) {
        f.u = walk.u, f.v = walk.v, f.lod = walk.lod;
        walk.step();
      }
      shadePixel(rc, ts, cp, zp, static_cast<int>(px), static_cast<int>(py), f);
      z += zStep;
      for (int k = 0; k < 8; ++k) c[k] += colourStep[k];
      cp += colourBytes;
      if (zp) zp += depthBytes;
    }
  }
}

namespace {

Fragment fragmentOf(const RasterContext& rc, const ScreenVertex& v) {
  Fragment f{};
  f.r = clampByte(static_cast<int64_t>(v.a[kRed] * 255.0f + 0.5f));
  f.g = clampByte(static_cast<int64_t>(v.a[kGreen] * 255.0f + 0.5f));
  f.b = clampByte(static_cast<int64_t>(v.a[kBlue] * 255.0f + 0.5f));
  f.a = clampByte(static_cast<int64_t>(v.a[kAlpha] * 255.0f + 0.5f));
  f.sr = clampByte(static_cast<int64_t>(v.a[kSpecRed] * 255.0f + 0.5f));
  f.sg = clampByte(static_cast<int64_t>(v.a[kSpecGreen] * 255.0f + 0.5f));
  f.sb = clampByte(static_cast<int64_t>(v.a[kSpecBlue] * 255.0f + 0.5f));
  f.fog = clampByte(static_cast<int64_t>(v.a[kFog] * 255.0f + 0.5f));
  const float z = std::isfinite(v.z) ? std::clamp(v.z, 0.0f, 1.0f) : 1.0f;
  f.z = depthValue(static_cast<int64_t>(static_cast<double>(z) * kDepthScale), rc.depthBits);
  if (rc.texture && !rc.texture->levels.empty()) {
    f.u = toFixed(v.a[kU] * static_cast<float>(rc.texture->levels[0].width), rc.texture->levels[0].width);
    f.v = toFixed(v.a[kV] * static_cast<float>(rc.texture->levels[0].height), rc.texture->levels[0].height);
  }
  return f;
}

void plot(const RasterContext& rc, const TextureSetup& ts, int x, int y, const Fragment& f) {
  if (x < rc.clipLeft || x >= rc.clipRight || y < rc.clipTop || y >= rc.clipBottom) return;
  if (y < rc.bandTop || y >= rc.bandBottom) return;
  uint8_t* cp = rc.colour + static_cast<int64_t>(y) * rc.colourPitch + static_cast<int64_t>(x) * bytesPerPixel(rc.colourKind);
  uint8_t* zp = rc.depth ? rc.depth + static_cast<int64_t>(y) * rc.depthPitch + static_cast<int64_t>(x) * (rc.depthBits == 16 ? 2 : 4)
                         : nullptr;
  shadePixel(rc, ts, cp, zp, x, y, f);
}

bool onScreen(const ScreenVertex& v) { return v.x > -kGuard && v.x < kGuard && v.y > -kGuard && v.y < kGuard; }

}  // namespace

void rasterisePoint(const RasterContext& rc, const ScreenVertex& v) {
  if (!onScreen(v)) return;
  TextureSetup own;
  const TextureSetup& ts = texturesOf(rc, own);
  plot(rc, ts, static_cast<int>(std::floor(v.x + 0.5f)), static_cast<int>(std::floor(v.y + 0.5f)), fragmentOf(rc, v));
}

// Steps along the longer axis from pixel centre to pixel centre, the last pixel included.
void rasteriseLine(const RasterContext& rc, const ScreenVertex& a, const ScreenVertex& b) {
  if (!onScreen(a) || !onScreen(b)) return;
  TextureSetup own;
  const TextureSetup& ts = texturesOf(rc, own);
  const int xa = static_cast<int>(std::floor(a.x + 0.5f)), ya = static_cast<int>(std::floor(a.y + 0.5f));
  const int xb = static_cast<int>(std::floor(b.x + 0.5f)), yb = static_cast<int>(std::floor(b.y + 0.5f));
  const int steps = std::max(std::abs(xb - xa), std::abs(yb - ya));
  const Fragment fa = fragmentOf(rc, a), fb = fragmentOf(rc, b);
  for (int i = 0; i <= steps; ++i) {
    const int64_t t = steps ? (static_cast<int64_t>(i) << 16) / steps : 0;
    auto mix = [t](int32_t p, int32_t q) { return static_cast<int32_t>(p + (((q - p) * t) >> 16)); };
    Fragment f;
    f.r = mix(fa.r, fb.r), f.g = mix(fa.g, fb.g), f.b = mix(fa.b, fb.b), f.a = mix(fa.a, fb.a);
    f.sr = mix(fa.sr, fb.sr), f.sg = mix(fa.sg, fb.sg), f.sb = mix(fa.sb, fb.sb), f.fog = mix(fa.fog, fb.fog);
    const float tf = static_cast<float>(t) / 65536.0f;
    if (rc.texture && !rc.texture->levels.empty()) {
      const TextureLevel& top = rc.texture->levels[0];
      f.u = toFixed((a.a[kU] + (b.a[kU] - a.a[kU]) * tf) * static_cast<float>(top.width), top.width);
      f.v = toFixed((a.a[kV] + (b.a[kV] - a.a[kV]) * tf) * static_cast<float>(top.height), top.height);
    }
    f.lod = 0.0f;
    f.z = static_cast<uint32_t>(fa.z + static_cast<int64_t>((static_cast<int64_t>(fb.z) - fa.z) * t >> 16));
    const int x = xa + static_cast<int>(((static_cast<int64_t>(xb - xa) * t) + 32768) >> 16);
    const int y = ya + static_cast<int>(((static_cast<int64_t>(yb - ya) * t) + 32768) >> 16);
    plot(rc, ts, x, y, f);
  }
}

}  // namespace lv::dd
