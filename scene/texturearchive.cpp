// CDskTbl::ImportTextures, ExportTextures, ExportAllTextures: material textures kept as
// image members of a scene archive ("<archive>\<material><suffix>.jpg" and ".gif").
#include <cstring>

#include "filelib/image.h"
#include "filelib/vfile.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "scene/dsktbl.h"
#include "scene/materialtextures.h"
#include "scene/texturepixels.h"

namespace {

// The texture fields of a material or of its texture block.
struct TextureView {
  CMtl& material;
  TextureBlock* block;

  uint16_t pixels() const { return block ? block->pixels() : material.pixels(); }
  uint16_t palette() const { return block ? block->palette() : material.palette(); }
  uint32_t width() const { return block ? block->width() : material.width(); }
  uint32_t frameHeight() const { return block ? block->frameHeight() : material.height(); }
  uint32_t frames() const {
    const uint16_t n = block ? block->frameCount() : material.frameCount();
    return n ? n : 1;
  }
  uint32_t pixelBytes() const { return (block ? block->bitsPerPixel() : material.bitsPerPixel()) / 8u; }
  uint32_t reimportFlag() const { return block ? kMtlReadTextureBlock : kMtlReadImageFiles; }
  std::string memberBase(const std::string& archive) const {
    return archive + "\\" + safeTextureName(material.name()) + (block ? "_1" : "");
  }

  void setFormat(uint32_t w, uint32_t frameH, uint32_t bytes) {
    if (block) {
      block->SetWidth(uint16_t(w));
      block->SetFrameHeight(uint16_t(frameH));
      block->SetBitsPerPixel(uint8_t(bytes * 8));
    } else {
      material.SetWidth(uint16_t(w));
      material.SetHeight(uint16_t(frameH));
      material.SetBitsPerPixel(uint8_t(bytes * 8));
    }
  }
  void setPalette(uint16_t index) {
    if (block)
      block->SetPalette(index);
    else
      material.SetPalette(index);
  }
};

CMtl* materialAt(CDskTbl& table, uint16_t index) {
  CMtl* materials = table.SlotRecords<CMtl>(kSlotMaterials);
  return materials && index < table.SlotCount(kSlotMaterials) ? materials + index : nullptr;
}

bool usableSize(const CImage& image) {
  return image.pixels && image.width > 0 && image.height > 0 && image.width <= 0xFFFF && image.height <= 0xFFFF;
}

// The texture as read back: pixels of 1 (with palette), 3 or 4 bytes.
struct Texture {
  uint32_t width = 0, height = 0, pixelBytes = 0;
  std::vector<uint8_t> pixels, palette;
};

// A whole image file held in the descriptor's block.
bool textureFromBlock(const uint8_t* data, uint32_t bytes, Texture& out) {
  CVFile file(const_cast<uint8_t*>(data), bytes);
  CImage image;
  if (!file.Open(CVFile::modeRead) || !image.Load(file) || !usableSize(image)) return false;
  out.width = uint32_t(image.width);
  out.height = uint32_t(image.height);
  if (image.bytesPerPixel == 1) {
    out.pixelBytes = 1;
    out.pixels.assign(image.pixels, image.pixels + size_t(out.width) * out.height);
    out.palette = paletteOf(image);
  } else if (image.bytesPerPixel == 4) {
    out.pixelBytes = 4;
    out.pixels.assign(image.pixels, image.pixels + size_t(out.width) * out.height * 4);
  } else {
    out.pixelBytes = 3;
    out.pixels = rgbPixels(image);
  }
  return true;
}

// The ".jpg" colour member and the ".gif" mask or indexed member.
bool textureFromMembers(const std::string& base, Texture& out) {
  CImage colour, mask;
  const bool haveColour = colour.Load(base + ".jpg") && usableSize(colour);
  const bool haveMask = mask.Load(base + ".gif") && usableSize(mask);
  if (haveColour) {
    out.width = uint32_t(colour.width);
    out.height = uint32_t(colour.height);
    std::vector<uint8_t> rgb = rgbPixels(colour);
    if (haveMask && mask.width == colour.width && mask.height == colour.height && mask.bytesPerPixel == 1) {
      const size_t count = size_t(out.width) * out.height;
      out.pixelBytes = 4;
      out.pixels.resize(count * 4);
      for (size_t i = 0; i < count; ++i) {
        std::memcpy(&out.pixels[4 * i], &rgb[3 * i], 3);
        out.pixels[4 * i + 3] = mask.pixels[i];
      }
    } else {
      out.pixelBytes = 3;
      out.pixels = std::move(rgb);
    }
    return true;
  }
  if (!haveMask || mask.bytesPerPixel != 1) return false;
  out.width = uint32_t(mask.width);
  out.height = uint32_t(mask.height);
  out.pixelBytes = 1;
  out.pixels.assign(mask.pixels, mask.pixels + size_t(out.width) * out.height);
  out.palette = paletteOf(mask);
  return true;
}

// Writes the texture as image members; false when a member could not be written.
bool writeMembers(CDskTbl& table, const TextureView& view, const std::string& archive) {
  const uint32_t w = view.width(), h = view.frameHeight() * view.frames(), bytes = view.pixelBytes();
  const uint8_t* data = table.Block(view.pixels());
  const uint64_t need = uint64_t(w) * h * bytes;
  if (!data || need == 0 || table.Descriptor(view.pixels())->bytes() < need || (bytes != 1 && bytes != 3 && bytes != 4))
    return false;
  const size_t count = size_t(w) * h;
  std::vector<uint8_t> rgb(count * 3), alpha;
  std::vector<uint8_t> palette(768);
  const uint8_t* ownPalette = table.Block(view.palette());
  if (bytes == 1 && ownPalette && table.Descriptor(view.palette())->bytes() >= 768)
    std::memcpy(palette.data(), ownPalette, 768);
  else
    fillGreyPalette(palette.data());
  for (size_t i = 0; i < count; ++i)
    std::memcpy(&rgb[3 * i], bytes == 1 ? &palette[3 * size_t(data[i])] : data + bytes * i, 3);
  if (bytes == 1 && (view.material.flags() & kMtlAlpha)) {
    alpha.resize(count);
    for (size_t i = 0; i < count; ++i) alpha[i] = data[i] == 0 ? 0 : 255;  // index 0 is transparent
  } else if (bytes == 4) {
    alpha.resize(count);
    for (size_t i = 0; i < count; ++i) alpha[i] = data[4 * i + 3];
  }
  const std::string base = view.memberBase(archive);
  CImage colour;
  colour.width = int32_t(w);
  colour.height = int32_t(h);
  colour.bytesPerPixel = 3;
  colour.quality = 90;
  colour.pixels = rgb.data();
  const bool written = colour.Save(base + ".jpg") != 0;
  colour.pixels = nullptr;
  if (!written || alpha.empty()) return written;
  std::vector<uint8_t> grey(768);
  fillGreyPalette(grey.data());
  CImage mask;
  mask.width = int32_t(w);
  mask.height = int32_t(h);
  mask.bytesPerPixel = 1;
  mask.pixels = alpha.data();
  mask.palette = grey.data();
  const bool maskWritten = mask.Save(base + ".gif") != 0;
  mask.pixels = nullptr;
  mask.palette = nullptr;
  if (!maskWritten) lv::messageBox("Can't write alpha into dsk archive!", lv::programName(), lv::MB_OK | lv::MB_ICONEXCLAMATION);
  return maskWritten;
}
}  // namespace

int CDskTbl::ImportTextures(const char* loadedPath, uint16_t material, TextureBlock* block) {
  CMtl* m = materialAt(*this, material);
  if (!m) return 0;
  TextureView view{*m, block};
  const uint16_t index = view.pixels();
  if (index == 0 || index == kNone || !Descriptor(index)) return 0;
  Texture texture;
  const uint8_t* held = Block(index);
  const uint32_t heldBytes = Present(index) ? Descriptor(index)->bytes() : 0;
  const bool loaded = heldBytes > 1 && held ? textureFromBlock(held, heldBytes, texture)
                                           : loadedPath && textureFromMembers(view.memberBase(loadedPath), texture);
  if (!loaded) {
    m->SetFlags(m->flags() & ~kMtlMap);
    return 0;
  }
  if (!setBlockCopy(*this, index, texture.pixels.data(), texture.pixels.size(), kDskTexturePixels)) return 0;
  view.setFormat(texture.width, texture.height / view.frames(), texture.pixelBytes);
  m->SetFlags(texture.pixelBytes == 4 ? m->flags() | kMtlAlpha : m->flags() & ~kMtlAlpha);
  if (texture.pixelBytes == 1) {
    uint16_t palette = view.palette();
    if (palette != kNone && palette != 0 && Descriptor(palette)) {
      if (!setBlockCopy(*this, palette, texture.palette.data(), 768, kDskPalette)) return 0;
    } else {
      palette = addBlockCopy(*this, texture.palette.data(), 768, kDskPalette);
      if (palette == kNone) return 0;
      view.setPalette(palette);
    }
  }
  return 1;
}

int CDskTbl::ExportTextures(const char* target, CDskTbl& temporary, uint16_t material, TextureBlock* block) {
  CMtl* m = materialAt(*this, material);
  if (!m) return 0;
  TextureView view{*m, block};
  const uint16_t index = view.pixels();
  if (!(m->flags() & kMtlMap) || !Present(index)) return 0;
  if (!target) {
    // Before the chunk file is written: a 1-byte placeholder stands in the table and the
    // pixels wait in the temporary table until they are swapped back.
    if (!temporary.Set(index, 1, 1, kDskTexturePixels) || !Swap(temporary, index)) return 0;
    m->SetFlags(m->flags() | view.reimportFlag());
    return 1;
  }
  const bool written = writeMembers(*this, view, target);
  m->SetFlags(written ? m->flags() | view.reimportFlag() : m->flags() & ~view.reimportFlag());
  return written ? 1 : 0;
}

int CDskTbl::ExportAllTextures(const char* target, CDskTbl& temporary) {
  int result = 1;
  const uint32_t count = SlotCount(kSlotMaterials);
  for (uint32_t i = 0; i < count; ++i) {
    CMtl* m = materialAt(*this, uint16_t(i));
    if (!m || !(m->flags() & kMtlMap)) continue;
    if (Present(m->pixels()) && !ExportTextures(target, temporary, uint16_t(i), nullptr)) result = 0;
    const uint16_t blockIndex = m->textureBlock();
    TextureBlock* block = blockIndex == 0 ? nullptr : Records<TextureBlock>(blockIndex);
    if (block && Present(block->pixels()) && !ExportTextures(target, temporary, uint16_t(i), block)) result = 0;
  }
  return result;
}
