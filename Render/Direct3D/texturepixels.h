#pragma once
// The pixels of a material's map and their way into texture surfaces: the map's
// description, its palette, resampling into a locked surface of the current format, and
// the mip chain.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Render/Direct3D/rendertexture.h"
#include "Render/Direct3D/textureformat.h"

struct CMtl;

namespace lv::render {

struct MapInfo {
  std::string name;
  uint32_t width = 0, height = 0, bitsPerPixel = 0, frames = 0;
  bool ownPalette = false;
};
// False when the table has no such material or its map has no size or no frames.
bool mapInfo(const TextureSource& source, MapInfo& info);

// The material record a source names, or null.
CMtl* textureMaterial(const TextureSource& source);
// The bytes of a present array holding at least `need` bytes, else null. Descriptors 0 and
// below count as none for the palette and remap fields, which use 0 for none.
const uint8_t* arrayBytes(const CDskTbl& table, uint16_t descriptor, uint64_t need);
const uint8_t* ownPaletteBytes(const CDskTbl& table, const CMtl& m);
const uint8_t* remapBytes(const CDskTbl& table, const CMtl& m);
const uint8_t* scenePaletteBytes(const CDskTbl& table);

using PaletteEntries = std::array<PALETTEENTRY, 256>;
// The 256 entries an 8-bit texture of the map shows: the material's own palette, else the
// scene's. A 24-bit map of a scene without palette first gets one of its own, quantized
// from its pixels and added to the table. False when the map has no palette.
bool texturePalette(const TextureSource& source, PaletteEntries& entries);

// One RGBA texel.
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};
// Resamples sw x sh pixels into dw x dh: the block mean when shrinking in some direction,
// else bilinear in 1/16 steps with neighbours clamped at the last row and column.
std::vector<Rgba> resample(const std::vector<Rgba>& source, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh);
// Nearest sampling, for values that cannot be averaged (palette indices).
std::vector<uint8_t> resampleNearest(const std::vector<uint8_t>& source, uint32_t sw, uint32_t sh, uint32_t dw,
                                     uint32_t dh);
// The index of the entry nearest to a colour (squared distance; an earlier entry wins a tie).
uint8_t nearestEntry(const PaletteEntries& entries, const Rgba& colour);
// The 1-2-1 filtered half-size level of a w x h level.
std::vector<Rgba> mipLevelBelow(const std::vector<Rgba>& upper, uint32_t w, uint32_t h);

// Fills a texture surface with frame `frame` of the map; false on any fault of the source.
// An 8-bit format needs the entries its palette shows.
bool fillSurface(const TextureSource& source, uint32_t frame, IDirectDrawSurface4* surface, const TextureFormat& format,
                 const PaletteEntries* palette);
// Fills every attached mip level from the one above: 0, or the code of the texture
// status, whose text says why ("This MipMap texture format not supported", "Can't alloc
// temp buffers", a failing surface call).
int32_t fillMipChain(IDirectDrawSurface4* top, const TextureFormat& format);

}  // namespace lv::render
