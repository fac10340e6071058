/*
 * Resolves a material's array handles to raw memory in the scene table, and creates those arrays
 * when they are needed.
 */
#include "viewer/texturearrays.h"

#include "scene/dskmemory.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"

namespace {
unsigned char* blockOf(const CDskTbl& table, uint16_t d, uint64_t& bytes) {
  bytes = 0;
  if (d == kNone || !table.Present(d)) return nullptr;
  const DskDescriptor* desc = table.Descriptor(d);
  return desc ? dskLockSized(desc->block(), bytes) : nullptr;
}
}  // namespace

TextureView textureOf(const CDskTbl& table, const CMtl& m) {
  TextureView v;
  v.pixels = blockOf(table, m.pixels(), v.pixelBytes);
  uint64_t paletteBytes = 0;
  v.palette = blockOf(table, m.palette(), paletteBytes);
  // 256 entries of 3 bytes make 768; a shorter block is treated as no palette.
  if (paletteBytes < 768) v.palette = nullptr;
  // Whole bytes per pixel: 64 x 32 at 24 bits gives 6144, while a depth below 8 gives 0 and
  // frame() then returns null.
  v.frameBytes = static_cast<uint64_t>(m.width()) * m.height() * (m.bitsPerPixel() / 8);
  return v;
}

bool defineTexturePixels(CDskTbl& table, CMtl& m, uint64_t bytes) {
  // Checked before the size is narrowed to 32 bits below.
  if (bytes == 0 || bytes > kMaxBlockBytes) return false;
  const uint16_t d = defineArray(table, m.pixels(), 1, static_cast<uint32_t>(bytes), kDskTexturePixels);
  if (d == kNone) return false;
  m.SetPixels(d);
  return true;
}

bool ensureTexturePalette(CDskTbl& table, CMtl& m) {
  // A handle whose array is not present is replaced, not kept.
  if (m.palette() != kNone && table.Present(m.palette())) return true;
  const uint16_t d = table.Add(256, 3, kDskPalette);
  if (d == kNone) return false;
  m.SetPalette(d);
  return true;
}
