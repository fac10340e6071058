// The software backend: clips in homogeneous space to the viewport's clip volume, projects
// to the viewport, culls and hands triangles, lines and points to the rasteriser.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ddraw/backend.h"
#include "platform/ddraw/rasterbands.h"
#include "platform/ddraw/surface.h"
#include "platform/ddraw/surfacefill.h"
#include "platform/ddraw/textureimage.h"
#include "platform/ddraw/vertexprocessing.h"

namespace lv::dd {

namespace {

constexpr int kPlaneCount = 7;  // left, right, top, bottom, front, back, w > 0
constexpr float kMinimumW = 1e-6f;
constexpr DWORD kViewportPlanes = 0x3F;

// Signed distance of a clip-space vertex from each plane of the viewport's volume.
struct ClipVolume {
  float cx, cy, cw, ch, minz, maxz;
  explicit ClipVolume(const D3DVIEWPORT2& v)
      : cx(v.dvClipX), cy(v.dvClipY), cw(v.dvClipWidth), ch(v.dvClipHeight), minz(v.dvMinZ), maxz(v.dvMaxZ) {}
  float distance(const ClipVertex& p, int plane) const {
    switch (plane) {
      case 0: return p.x - cx * p.w;
      case 1: return (cx + cw) * p.w - p.x;
      case 2: return cy * p.w - p.y;
      case 3: return p.y - (cy - ch) * p.w;
      case 4: return p.z - minz * p.w;
      case 5: return maxz * p.w - p.z;
      default: return p.w - kMinimumW;
    }
  }
  DWORD code(const ClipVertex& p) const {
    DWORD c = 0;
    for (int i = 0; i < kPlaneCount; ++i)
      if (!(distance(p, i) >= 0.0f)) c |= 1u << i;
    return c;
  }
};

ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex r;
  r.x = a.x + (b.x - a.x) * t;
  r.y = a.y + (b.y - a.y) * t;
  r.z = a.z + (b.z - a.z) * t;
  r.w = a.w + (b.w - a.w) * t;
  for (int k = 0; k < kAttributeCount; ++k) r.a[k] = a.a[k] + (b.a[k] - a.a[k]) * t;
  r.finite = true;
  return r;
}

// Sutherland-Hodgman against the planes the polygon crosses.
int clipPolygon(const ClipVolume& volume, DWORD planes, ClipVertex* poly, int count, ClipVertex* scratch) {
  for (int plane = 0; plane < kPlaneCount && count > 0; ++plane) {
    if (!(planes & (1u << plane))) continue;
    int out = 0;
    for (int i = 0; i < count; ++i) {
      const ClipVertex& a = poly[i];
      const ClipVertex& b = poly[(i + 1) % count];
      const float da = volume.distance(a, plane), db = volume.distance(b, plane);
      if (da >= 0.0f) scratch[out++] = a;
      if ((da >= 0.0f) != (db >= 0.0f)) scratch[out++] = lerp(a, b, da / (da - db));
    }
    std::copy_n(scratch, out, poly);
    count = out;
  }
  return count;
}

SurfaceMemory memoryOf(SurfaceImpl& s) { return SurfaceMemory{s.pixels(), s.pitch(), s.kind()}; }

// A point (1 vertex), line (2) or triangle (3) of a call on the screen, kept so that the
// call's primitives can be drawn band by band on several threads.
struct ScreenPrimitive {
  int count;
  ScreenVertex v[3];
};

void rasterise(const RasterContext& rc, const ScreenPrimitive& p) {
  if (p.count == 3)
    rasteriseTriangle(rc, p.v[0], p.v[1], p.v[2]);
  else if (p.count == 2)
    rasteriseLine(rc, p.v[0], p.v[1]);
  else
    rasterisePoint(rc, p.v[0]);
}

// The pixels a primitive may cover: its bounding box inside the clip rectangle.
int64_t boxPixels(const RasterContext& rc, const ScreenPrimitive& p) {
  float minX = p.v[0].x, maxX = minX, minY = p.v[0].y, maxY = minY;
  for (int i = 1; i < p.count; ++i) {
    minX = std::min(minX, p.v[i].x), maxX = std::max(maxX, p.v[i].x);
    minY = std::min(minY, p.v[i].y), maxY = std::max(maxY, p.v[i].y);
  }
  // A coordinate that is not a number counts as the clip's low edge.
  auto clamped = [](float v, int low, int high) {
    return v > static_cast<float>(low) ? (v < static_cast<float>(high) ? v : static_cast<float>(high)) : static_cast<float>(low);
  };
  const float w = clamped(maxX, rc.clipLeft, rc.clipRight) - clamped(minX, rc.clipLeft, rc.clipRight);
  const float h = clamped(maxY, rc.clipTop, rc.clipBottom) - clamped(minY, rc.clipTop, rc.clipBottom);
  return static_cast<int64_t>(w + 1.0f) * static_cast<int64_t>(h + 1.0f);
}

// Every primitive of a call drawn into each band of rows of its clip rectangle, on as many
// threads as the area it covers is worth.
void rasteriseInBands(const RasterContext& rc, const std::vector<ScreenPrimitive>& primitives) {
  if (primitives.empty()) return;
  int64_t pixels = 0;
  for (const ScreenPrimitive& p : primitives) pixels += boxPixels(rc, p);
  forEachRowBand(rc.clipTop, rc.clipBottom, rasterThreadsFor(pixels), [&](int top, int bottom) {
    RasterContext band = rc;
    band.bandTop = top, band.bandBottom = bottom;
    for (const ScreenPrimitive& p : primitives) rasterise(band, p);
  });
}

class SoftwareBackend final : public RenderBackend {
 public:
  HRESULT draw(const DrawState& state, D3DPRIMITIVETYPE type, const VertexInput& input, const WORD* indices,
               DWORD indexCount, DWORD flags, D3DCLIPSTATUS& clipStatus) override;
  HRESULT clear(const DrawState& state, const D3DRECT* rects, DWORD count, DWORD flags, D3DCOLOR colour,
                D3DVALUE z) override;
  HRESULT transformVertices(const DrawState& state, DWORD count, D3DTRANSFORMDATA& data, DWORD flags,
                            DWORD* offscreen) override;

 private:
  // The processed vertices of a draw call, kept from call to call: a frame's large vertex
  // buffers would otherwise be mapped, zeroed and unmapped again at every call.
  std::vector<ClipVertex> vertices_;
  // The screen primitives of a call drawn on several threads, kept from call to call.
  std::vector<ScreenPrimitive> primitives_;
};

struct DrawJob {
  const DrawState& state;
  RasterContext rc;
  ClipVolume volume;
  bool transformed;
  bool clip;
  bool updateExtents;
  DWORD cull, fill;
  bool flat;
  D3DCLIPSTATUS& clipStatus;
  // Null: each primitive is drawn at once, on this thread; else it is kept here, to be
  // drawn in bands once the call's primitives are all known.
  std::vector<ScreenPrimitive>* deferred = nullptr;

  ScreenVertex project(const ClipVertex& c) const;
  void emit(const ScreenPrimitive& p) const {
    if (deferred)
      deferred->push_back(p);
    else
      rasterise(rc, p);
  }
  void extend(const ScreenVertex& s) const;
  void triangle(ClipVertex a, ClipVertex b, ClipVertex c, const ClipVertex& flatSource) const;
  void line(ClipVertex a, ClipVertex b) const;
  void point(const ClipVertex& a) const;
};

ScreenVertex DrawJob::project(const ClipVertex& c) const {
  ScreenVertex s;
  std::copy_n(c.a, kAttributeCount, s.a);
  if (transformed) {
    s.x = c.x, s.y = c.y, s.z = c.z, s.rhw = c.w;
    return s;
  }
  const D3DVIEWPORT2& v = state.viewport;
  const float rhw = 1.0f / c.w;
  s.x = static_cast<float>(v.dwX) + (c.x * rhw - volume.cx) * static_cast<float>(v.dwWidth) / volume.cw;
  s.y = static_cast<float>(v.dwY) + (volume.cy - c.y * rhw) * static_cast<float>(v.dwHeight) / volume.ch;
  s.z = (c.z * rhw - volume.minz) / (volume.maxz - volume.minz);
  s.rhw = rhw;
  return s;
}

void DrawJob::extend(const ScreenVertex& s) const {
  if (!updateExtents) return;
  clipStatus.minx = std::min(clipStatus.minx, s.x);
  clipStatus.maxx = std::max(clipStatus.maxx, s.x);
  clipStatus.miny = std::min(clipStatus.miny, s.y);
  clipStatus.maxy = std::max(clipStatus.maxy, s.y);
  clipStatus.minz = std::min(clipStatus.minz, s.z);
  clipStatus.maxz = std::max(clipStatus.maxz, s.z);
}

void DrawJob::triangle(ClipVertex a, ClipVertex b, ClipVertex c, const ClipVertex& flatSource) const {
  if (!a.finite || !b.finite || !c.finite) return;
  if (flat)
    for (ClipVertex* v : {&a, &b, &c}) std::copy_n(flatSource.a + kRed, kFog, v->a + kRed);
  ClipVertex poly[kPlaneCount + 3 + 4], scratch[kPlaneCount + 3 + 4];
  poly[0] = a, poly[1] = b, poly[2] = c;
  int count = 3;
  if (!transformed) {
    const DWORD ca = volume.code(a), cb = volume.code(b), cc = volume.code(c);
    clipStatus.dwStatus |= (ca | cb | cc) & kViewportPlanes;
    if (ca & cb & cc) return;
    DWORD crossing = ca | cb | cc;
    // Without clipping nothing behind the eye can be projected; such triangles are dropped.
    if (!clip) {
      if (crossing & (1u << 6)) return;
      crossing = 0;
    }
    count = clipPolygon(volume, crossing, poly, count, scratch);
    if (count < 3) return;
  }
  ScreenVertex s[kPlaneCount + 3 + 4];
  double area = 0;
  for (int i = 0; i < count; ++i) s[i] = project(poly[i]);
  for (int i = 0; i < count; ++i) {
    const ScreenVertex& p = s[i];
    const ScreenVertex& q = s[(i + 1) % count];
    area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  // Screen y grows downwards: a positive area is a clockwise triangle on the screen.
  if (cull == D3DCULL_CCW && area < 0) return;
  if (cull == D3DCULL_CW && area > 0) return;
  for (int i = 0; i < count; ++i) extend(s[i]);
  if (fill == D3DFILL_POINT) {
    for (int i = 0; i < count; ++i) emit({1, {s[i]}});
  } else if (fill == D3DFILL_WIREFRAME) {
    for (int i = 0; i < count; ++i) emit({2, {s[i], s[(i + 1) % count]}});
  } else {
    for (int i = 1; i + 1 < count; ++i) emit({3, {s[0], s[i], s[i + 1]}});
  }
}

void DrawJob::line(ClipVertex a, ClipVertex b) const {
  if (!a.finite || !b.finite) return;
  if (!transformed) {
    const DWORD ca = volume.code(a), cb = volume.code(b);
    clipStatus.dwStatus |= (ca | cb) & kViewportPlanes;
    if (ca & cb) return;
    DWORD crossing = clip ? (ca | cb) : ((ca | cb) & (1u << 6));
    if (!clip && crossing) return;
    for (int plane = 0; plane < kPlaneCount; ++plane) {
      if (!(crossing & (1u << plane))) continue;
      const float da = volume.distance(a, plane), db = volume.distance(b, plane);
      if (da < 0 && db < 0) return;
      if (da < 0) a = lerp(a, b, da / (da - db));
      else if (db < 0) b = lerp(a, b, da / (da - db));
    }
  }
  const ScreenVertex sa = project(a), sb = project(b);
  extend(sa);
  extend(sb);
  emit({2, {sa, sb}});
}

void DrawJob::point(const ClipVertex& a) const {
  if (!a.finite) return;
  if (!transformed) {
    const DWORD code = volume.code(a);
    clipStatus.dwStatus |= code & kViewportPlanes;
    if (code & (1u << 6)) return;
    if (clip && code) return;
  }
  const ScreenVertex s = project(a);
  extend(s);
  emit({1, {s}});
}

RasterContext rasterContext(const DrawState& state) {
  RasterContext rc;
  const DWORD* rs = state.renderStates;
  const DWORD* ts = state.stageStates;
  SurfaceImpl* target = state.target;
  rc.colour = target->pixels();
  rc.colourPitch = target->pitch();
  rc.colourKind = target->kind();
  if (state.depth && rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE) {
    rc.depth = state.depth->pixels();
    rc.depthPitch = state.depth->pitch();
    rc.depthBits = state.depth->kind() == PixelKind::Z16 ? 16 : (state.depth->kind() == PixelKind::Z24 ? 24 : 32);
    rc.depthTest = true;
    rc.depthWrite = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    rc.depthFunc = rs[D3DRENDERSTATE_ZFUNC];
  }
  const D3DVIEWPORT2& v = state.viewport;
  rc.clipLeft = static_cast<int>(std::min<DWORD>(v.dwX, target->width()));
  rc.clipTop = static_cast<int>(std::min<DWORD>(v.dwY, target->height()));
  rc.clipRight = static_cast<int>(std::min<uint64_t>(uint64_t{v.dwX} + v.dwWidth, target->width()));
  rc.clipBottom = static_cast<int>(std::min<uint64_t>(uint64_t{v.dwY} + v.dwHeight, target->height()));
  rc.texture = state.texture.get();
  rc.perspective = rs[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
  rc.magFilter = ts[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ? D3DTFG_LINEAR : D3DTFG_POINT;
  rc.minFilter = ts[D3DTSS_MINFILTER] == D3DTFN_LINEAR ? D3DTFN_LINEAR : D3DTFN_POINT;
  rc.mipFilter = ts[D3DTSS_MIPFILTER];
  rc.colourOp = ts[D3DTSS_COLOROP];
  rc.colourArg1 = ts[D3DTSS_COLORARG1];
  rc.colourArg2 = ts[D3DTSS_COLORARG2];
  rc.alphaOp = ts[D3DTSS_ALPHAOP];
  rc.alphaArg1 = ts[D3DTSS_ALPHAARG1];
  rc.alphaArg2 = ts[D3DTSS_ALPHAARG2];
  rc.textureFactor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
  rc.specular = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
  rc.fog = rs[D3DRENDERSTATE_FOGENABLE] != 0;
  rc.fogColour = rs[D3DRENDERSTATE_FOGCOLOR] & 0xFFFFFF;
  rc.alphaTest = rs[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
  rc.alphaFunc = rs[D3DRENDERSTATE_ALPHAFUNC];
  rc.alphaRef = rs[D3DRENDERSTATE_ALPHAREF] & 255;
  rc.sourceBlend = rs[D3DRENDERSTATE_SRCBLEND];
  rc.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
  rc.blend = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0 &&
             !(rc.sourceBlend == D3DBLEND_ONE && rc.destBlend == D3DBLEND_ZERO);
  rc.dither = rs[D3DRENDERSTATE_DITHERENABLE] != 0;
  prepareTexture(rc);
  return rc;
}

HRESULT SoftwareBackend::draw(const DrawState& state, D3DPRIMITIVETYPE type, const VertexInput& input,
                              const WORD* indices, DWORD indexCount, DWORD flags, D3DCLIPSTATUS& clipStatus) {
  const VertexLayout layout = vertexLayout(input.format);
  const VertexProcessor processor(state, layout, !(flags & D3DDP_DONOTLIGHT));
  if (vertices_.size() < input.count) vertices_.resize(input.count);
  ClipVertex* vertices = vertices_.data();
  for (DWORD i = 0; i < input.count; ++i) vertices[i] = processor.process(input.data + static_cast<size_t>(i) * layout.stride);

  const DWORD* rs = state.renderStates;
  DrawJob job{state,
              rasterContext(state),
              ClipVolume(state.viewport),
              layout.transformed,
              !(flags & D3DDP_DONOTCLIP),
              !(flags & D3DDP_DONOTUPDATEEXTENTS),
              rs[D3DRENDERSTATE_CULLMODE],
              rs[D3DRENDERSTATE_FILLMODE],
              rs[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT,
              clipStatus};
  // On one core the primitives are drawn as they come, as they always were.
  if (rasterThreadCount() > 1) {
    primitives_.clear();
    job.deferred = &primitives_;
  }
  const DWORD n = indices ? indexCount : input.count;
  auto at = [&](DWORD i) -> const ClipVertex& { return vertices[indices ? indices[i] : i]; };
  switch (type) {
    case D3DPT_POINTLIST:
      for (DWORD i = 0; i < n; ++i) job.point(at(i));
      break;
    case D3DPT_LINELIST:
      for (DWORD i = 0; i + 1 < n; i += 2) job.line(at(i), at(i + 1));
      break;
    case D3DPT_LINESTRIP:
      for (DWORD i = 0; i + 1 < n; ++i) job.line(at(i), at(i + 1));
      break;
    case D3DPT_TRIANGLELIST:
      for (DWORD i = 0; i + 2 < n; i += 3) job.triangle(at(i), at(i + 1), at(i + 2), at(i));
      break;
    case D3DPT_TRIANGLESTRIP:
      for (DWORD i = 0; i + 2 < n; ++i) {
        if (i & 1)
          job.triangle(at(i + 1), at(i), at(i + 2), at(i));
        else
          job.triangle(at(i), at(i + 1), at(i + 2), at(i));
      }
      break;
    case D3DPT_TRIANGLEFAN:
      for (DWORD i = 1; i + 1 < n; ++i) job.triangle(at(0), at(i), at(i + 1), at(i));
      break;
  }
  if (job.deferred) rasteriseInBands(job.rc, primitives_);
  return D3D_OK;
}

HRESULT SoftwareBackend::clear(const DrawState& state, const D3DRECT* rects, DWORD count, DWORD flags,
                               D3DCOLOR colour, D3DVALUE z) {
  const RasterContext rc = rasterContext(state);
  SurfaceImpl* target = state.target;
  SurfaceImpl* depth = state.depth;
  const float depthValue = std::isfinite(z) ? std::clamp(z, 0.0f, 1.0f) : 1.0f;
  for (DWORD i = 0; i < count; ++i) {
    const int left = std::max<int>(rects[i].x1, rc.clipLeft), top = std::max<int>(rects[i].y1, rc.clipTop);
    const int right = std::min<int>(rects[i].x2, rc.clipRight), bottom = std::min<int>(rects[i].y2, rc.clipBottom);
    if (left >= right || top >= bottom) continue;
    uint8_t packed[4] = {};
    writeARGB(target->kind(), packed, colour);
    const uint32_t colourRaw = readRaw(target->kind(), packed);
    const bool clearDepth = (flags & D3DCLEAR_ZBUFFER) && depth;
    const int bits = !depth ? 0 : depth->kind() == PixelKind::Z16 ? 16 : (depth->kind() == PixelKind::Z24 ? 24 : 32);
    const uint32_t depthRaw =
        static_cast<uint32_t>(std::llround(static_cast<double>(depthValue) * ((int64_t{1} << bits) - 1)));
    const int64_t pixels = int64_t{right - left} * (bottom - top) * (clearDepth ? 2 : 1);
    forEachRowBand(top, bottom, rasterThreadsFor(pixels), [&](int bandTop, int bandBottom) {
      if (flags & D3DCLEAR_TARGET) fillRows(memoryOf(*target), left, bandTop, right, bandBottom, colourRaw);
      if (clearDepth) fillRows(memoryOf(*depth), left, bandTop, right, bandBottom, depthRaw);
    });
  }
  return D3D_OK;
}

// Clip flags as D3DCLIP_* (left, right, top, bottom, front, back), screen positions of
// the vertices and the intersection of the flags as the off-screen answer.
HRESULT SoftwareBackend::transformVertices(const DrawState& state, DWORD count, D3DTRANSFORMDATA& data, DWORD flags,
                                           DWORD* offscreen) {
  const VertexLayout layout = vertexLayout(D3DFVF_XYZ);
  const VertexProcessor processor(state, layout, false);
  const ClipVolume volume(state.viewport);
  RasterContext unused;
  D3DCLIPSTATUS ignored{};
  DrawJob job{state, unused, volume, false, true, false, D3DCULL_NONE, D3DFILL_SOLID, false, ignored};
  DWORD intersection = kViewportPlanes, unionOf = 0;
  LONG minX = 0x7FFFFFFF, minY = 0x7FFFFFFF, maxX = -0x7FFFFFFF, maxY = -0x7FFFFFFF;
  const auto* in = static_cast<const uint8_t*>(data.lpIn);
  auto* out = static_cast<uint8_t*>(data.lpOut);
  for (DWORD i = 0; i < count; ++i) {
    float position[3];
    std::memcpy(position, in + static_cast<size_t>(i) * data.dwInSize, 12);
    const ClipVertex c = processor.process(reinterpret_cast<const uint8_t*>(position));
    DWORD code = c.finite ? volume.code(c) : 0x7F;
    if (code & (1u << 6)) code |= D3DCLIP_FRONT;  // behind the eye counts as in front of the near plane
    code &= kViewportPlanes;
    float screen[4] = {0, 0, 0, 0};
    if (c.finite && c.w != 0.0f) {
      const ScreenVertex s = job.project(c);
      screen[0] = s.x, screen[1] = s.y, screen[2] = s.z, screen[3] = s.rhw;
      if (!code) {
        minX = std::min<LONG>(minX, static_cast<LONG>(std::floor(s.x)));
        minY = std::min<LONG>(minY, static_cast<LONG>(std::floor(s.y)));
        maxX = std::max<LONG>(maxX, static_cast<LONG>(std::ceil(s.x)));
        maxY = std::max<LONG>(maxY, static_cast<LONG>(std::ceil(s.y)));
      }
    }
    std::memcpy(out + static_cast<size_t>(i) * data.dwOutSize, screen, 16);
    if (flags == D3DTRANSFORM_CLIPPED && data.lpHOut) data.lpHOut[i] = D3DHVERTEX{code, c.x, c.y, c.z};
    intersection &= code;
    unionOf |= code;
  }
  if (count == 0) intersection = 0;
  data.dwClipIntersection = flags == D3DTRANSFORM_CLIPPED ? intersection : 0;
  data.dwClipUnion = flags == D3DTRANSFORM_CLIPPED ? unionOf : 0;
  data.drExtent = minX <= maxX ? D3DRECT{minX, minY, maxX, maxY} : D3DRECT{0, 0, 0, 0};
  if (offscreen) *offscreen = flags == D3DTRANSFORM_CLIPPED ? intersection : 0;
  return D3D_OK;
}

}  // namespace

std::unique_ptr<RenderBackend> makeSoftwareBackend() { return std::make_unique<SoftwareBackend>(); }

}  // namespace lv::dd
