#pragma once
// The software rasteriser: triangles (top-left rule, pixel centres on integers), lines
// and points into a memory colour surface with an optional depth buffer. Edges are in
// 24.8 fixed point, colours, fog and depth stepped in fixed point along each span, so the
// same input gives the same pixels on every x86-64 machine.
#include <cstdint>
#include <memory>

#include "platform/ddraw/d3dtypes.h"
#include "platform/ddraw/pixelformat.h"

namespace lv::dd {

struct TextureImage;
namespace raster {
struct TextureSetup;
}

// Attributes carried by a screen vertex, colours in 0..1.
enum Attribute { kRed, kGreen, kBlue, kAlpha, kSpecRed, kSpecGreen, kSpecBlue, kFog, kU, kV, kAttributeCount };

struct ScreenVertex {
  float x, y, z, rhw;
  float a[kAttributeCount];
};

struct RasterContext {
  uint8_t* colour = nullptr;
  int32_t colourPitch = 0;
  PixelKind colourKind = PixelKind::Unknown;
  uint8_t* depth = nullptr;  // null: no depth buffer
  int32_t depthPitch = 0;
  int depthBits = 16;
  bool depthTest = false, depthWrite = false;
  DWORD depthFunc = D3DCMP_LESSEQUAL;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right and bottom exclusive
  // The band of rows [bandTop, bandBottom) that this context draws (one thread's share of a
  // call); rows outside it are left alone, and those inside come out as drawn whole.
  int bandTop = 0, bandBottom = 0x7FFFFFFF;
  const TextureImage* texture = nullptr;
  bool perspective = true;
  DWORD magFilter = D3DTFG_POINT, minFilter = D3DTFN_POINT, mipFilter = D3DTFP_NONE;
  DWORD colourOp = D3DTOP_MODULATE, colourArg1 = D3DTA_TEXTURE, colourArg2 = D3DTA_CURRENT;
  DWORD alphaOp = D3DTOP_SELECTARG1, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
  uint32_t textureFactor = 0xFFFFFFFF;
  bool specular = false;
  bool fog = false;
  uint32_t fogColour = 0;
  bool alphaTest = false;
  DWORD alphaFunc = D3DCMP_ALWAYS;
  uint32_t alphaRef = 0;
  bool blend = false;
  DWORD sourceBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
  bool dither = false;
  // The texture's level views, worked out once for a draw call by prepareTexture; without
  // them every primitive works them out for itself.
  std::shared_ptr<const raster::TextureSetup> textureViews;
};

// Works out rc's texture level views once for all the primitives drawn with rc; called once
// the texture and filter fields are set, which must not change afterwards.
void prepareTexture(RasterContext& rc);

void rasteriseTriangle(const RasterContext& rc, const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2);
void rasteriseLine(const RasterContext& rc, const ScreenVertex& v0, const ScreenVertex& v1);
void rasterisePoint(const RasterContext& rc, const ScreenVertex& v);

}  // namespace lv::dd
