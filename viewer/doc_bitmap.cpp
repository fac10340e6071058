/*
 * Turns a loaded image into a scene table with one material that refers to the copied pixels and
 * palette by the numbers Add returned. The size limits are checked first, then the arrays are
 * added, and the record is filled in last. When a later step fails, the arrays already added stay
 * in the table.
 */
#include "viewer/doc_bitmap.h"

#include <cstring>

#include "filelib/image.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"

namespace {

constexpr uint32_t kKindBitmap = 0x02;
constexpr uint32_t kTextureMap = 0x10;
constexpr uint32_t kBackgroundMap = 0x20;
constexpr uint16_t kFramePeriod = 50;
constexpr int kPaletteEntries = 256;

}  // namespace

bool FillBitmapTable(CDskTbl& table, const CImage& image) {
  const uint64_t bytes = image.PixelBytes();
  if (!image.pixels || bytes == 0 || bytes > 0xFFFFFFFFu) return false;
  // The material stores both sizes in 16 bits: 65535 still fits, but 65536 would wrap to 0.
  if (image.width > 0xFFFF || image.height > 0xFFFF) return false;
  const uint16_t materials = defineSlotArray(table, kSlotMaterials, 1, sizeof(CMtl), kDskMaterial);
  const uint16_t pixels = table.Add(1, static_cast<uint32_t>(bytes), kDskTexturePixels);
  if (materials == kNone || pixels == kNone) return false;
  std::memcpy(table.Block(pixels), image.pixels, static_cast<size_t>(bytes));
  uint16_t palette = 0;
  // Without a palette the number stays 0, not kNone, which here marks a failed Add. A palette must
  // hold all 256 entries of three bytes, because 768 bytes are copied.
  if (image.bytesPerPixel == 1 && image.palette) {
    palette = table.Add(kPaletteEntries, 3, kDskPalette);
    if (palette == kNone) return false;
    std::memcpy(table.Block(palette), image.palette, kPaletteEntries * 3);
  }
  // Every other field stays zero.
  CMtl& m = *table.SlotRecords<CMtl>(kSlotMaterials);
  m.SetFlags(kKindBitmap | kTextureMap | kBackgroundMap);
  m.SetDiffuse(color{255, 255, 255});
  m.SetSpecular(color{255, 255, 255});
  m.SetBitsPerPixel(static_cast<uint8_t>(8 * image.bytesPerPixel));
  m.SetWidth(static_cast<uint16_t>(image.width));
  m.SetHeight(static_cast<uint16_t>(image.height));
  m.SetFrameCount(1);
  m.SetReserved43(1);
  m.SetFramePeriod(kFramePeriod);
  m.SetPixels(pixels);
  m.SetPalette(palette);
  m.SetRemap(kNone);
  m.SetLegacyReference(kNone);
  return true;
}
