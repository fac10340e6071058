// LoadMaterialTextures: texture images of materials, found beside the scene and stored in
// the table as 8-bit (colour key), RGB or RGBA pixels.
#include "scene/materialtextures.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/trace.h"
#include "filelib/image.h"
#include "platform/parallel/workers.h"
#include "platform/paths.h"
#include "scene/dskmemory.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"
#include "scene/texturepixels.h"

namespace {

// Where a material's map file is looked for.
struct MapPath {
  std::string folder;  // the name's own folder, or the scene's data folder
  std::string title;
  std::string extension;
  bool hadFolder = false;
  std::string path() const { return folder + title + extension; }
};

MapPath splitMapName(const std::string& name) {
  // Names come from scene files and may use '\'; an old drive path ("C:\maps\wood.jpg")
  // is looked up by its file name beside the scene.
  std::string normal = lv::normalizePath(name);
  if (lv::isDrivePath(name)) normal = lv::fileNameOf(normal);
  MapPath map;
  map.folder = lv::folderOf(normal);
  map.hadFolder = !map.folder.empty();
  map.title = lv::fileTitleOf(normal);
  map.extension = lv::extensionOf(normal);
  if (map.extension.empty()) map.extension = ".JPG";
  if (!map.hadFolder) map.folder = sceneFolder;
  return map;
}

// The folder above a data folder ("/a/b/" -> "/a/"; an archive "x/s.qxr\" -> "x/").
std::string parentFolder(const std::string& folder) {
  std::string trimmed = folder;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  const size_t cut = trimmed.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : trimmed.substr(0, cut + 1);
}

// The alpha plane from the ".gif" companion, resampled to the colour image's size.
bool loadAlpha(const MapPath& map, const CImage& colour, const std::string& material, std::vector<uint8_t>& alpha) {
  const std::string path = map.folder + map.title + ".gif";
  CImage mask;
  CImage sized;
  if (mask.Load(path)) {
    // The companion's index values are the alpha levels, so they are box-averaged as
    // values: handed over without the palette, which would only let them be sampled.
    CImage levels;
    levels.width = mask.width;
    levels.height = mask.height;
    levels.bytesPerPixel = mask.bytesPerPixel;
    levels.pixels = mask.pixels;
    if (mask.bytesPerPixel != 1) levels.palette = mask.palette;
    sized.width = colour.width;
    sized.height = colour.height;
    sized.bytesPerPixel = 1;
    const bool resized = sized.Convert(levels, kConvertBoxAverage) && sized.pixels;
    levels.pixels = nullptr;
    levels.palette = nullptr;
    if (resized) {
      alpha.assign(sized.pixels, sized.pixels + size_t(colour.width) * colour.height);
      return true;
    }
  }
  traceLog("Can't load material %s alpha %s\n", material.c_str(), path.c_str());
  return false;
}

// RGB or RGBA pixels of the colour image, with the alpha plane when there is one.
std::vector<uint8_t> colourTexture(const CImage& image, const std::vector<uint8_t>& alpha) {
  std::vector<uint8_t> rgb = rgbPixels(image);
  if (alpha.empty()) return rgb;
  const size_t count = alpha.size();
  std::vector<uint8_t> rgba(count * 4);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&rgba[4 * i], &rgb[3 * i], 3);
    rgba[4 * i + 3] = alpha[i];
  }
  return rgba;
}

struct FreeUnbound {
  void operator()(unsigned char* data) const { dskFreeUnbound(data); }
};
using UnboundBlock = std::unique_ptr<unsigned char, FreeUnbound>;

// What decoding one material's map gives, before anything goes into the table.
struct DecodedTexture {
  bool loaded = false;
  uint32_t width = 0, height = 0, pixelBytes = 0;
  std::vector<uint8_t> pixels, palette;
  // A plain RGB image is decoded straight into the memory of its table block, which the
  // table's thread then only binds: no copy of a set's pixels, and none of them twice
  // in memory.
  UnboundBlock block;
  size_t bytes() const { return block ? size_t(width) * height * 3 : pixels.size(); }
};

// What a decoding needs of its material, copied out of the table first: the decoding
// runs on worker threads, which never touch the scene.
struct TextureOrder {
  uint32_t material = 0;
  std::string name, materialName;
  bool alpha = false;
  int turns = 0;
};

DecodedTexture decodeTexture(const TextureOrder& order) {
  DecodedTexture out;
  const MapPath map = splitMapName(order.name);
  // Lent to the image; its decoded pixels stay in it for the table only when nothing
  // else (a shrink of an oversized image, another format's buffer) replaced it.
  UnboundBlock lent;
  uint64_t lentBytes = 0;
  CImage image;
  image.pixelSource = [&lent, &lentBytes](uint64_t bytes) {
    lent.reset(dskAllocUnbound(bytes));
    lentBytes = lent ? bytes : 0;
    return lent.get();
  };
  std::string path = map.path();
  bool loaded = image.Load(path) != 0;
  if (!loaded && !map.hadFolder) loaded = image.Load(parentFolder(map.folder) + map.title + map.extension) != 0;
  // The table keeps 16-bit sizes: anything larger cannot be a texture.
  if (!loaded || !image.pixels || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF ||
      image.height > 0xFFFF) {
    traceLog("Can't load material %s image %s\n", order.materialName.c_str(), path.c_str());
    return out;
  }
  out.width = uint32_t(image.width);
  out.height = uint32_t(image.height);
  if (image.bytesPerPixel == 3 && !order.alpha && !(order.turns & 3) && lent && image.pixels == lent.get() &&
      lentBytes == uint64_t{out.width} * out.height * 3) {
    out.pixelBytes = 3;
    out.block = std::move(lent);
    out.loaded = true;
    return out;
  }
  std::vector<uint8_t> alpha;
  if (image.bytesPerPixel == 1 && order.alpha) {
    // A colour-key texture keeps the image's indices and palette (a grey ramp when the
    // image has none); index 0 is the transparent colour.
    out.pixelBytes = 1;
    out.pixels.assign(image.pixels, image.pixels + size_t(out.width) * out.height);
    out.palette = paletteOf(image);
  } else {
    if (image.bytesPerPixel == 3 && order.alpha) loadAlpha(map, image, order.materialName, alpha);
    out.pixelBytes = alpha.empty() ? 3 : 4;
    out.pixels = colourTexture(image, alpha);
    if (out.pixels.empty()) return out;
    if (out.pixelBytes == 3 && order.alpha)  // the colour key: near-black becomes black
      for (size_t i = 0; i < out.pixels.size(); i += 3)
        if (out.pixels[i] < 32 && out.pixels[i + 1] < 32 && out.pixels[i + 2] < 32)
          out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = 0;
    if (order.turns & 3) out.pixels = turnPixels(out.pixels, out.width, out.height, out.pixelBytes, order.turns);
    if (order.turns & 1) std::swap(out.width, out.height);
  }
  out.loaded = true;
  return out;
}

// A texture's pixels waiting to be copied into the block made for them.
struct PixelCopy {
  uint8_t* to = nullptr;
  const uint8_t* from = nullptr;
  size_t bytes = 0;
};

// The block of a texture decoded straight into block memory, bound to its handle now.
uint16_t addDecodedBlock(CDskTbl& table, DecodedTexture& texture) {
  const uint32_t bytes = static_cast<uint32_t>(texture.bytes());
  const uint32_t handle = dskBind(texture.block.get());
  if (handle == 0) return kNone;
  texture.block.release();  // the handle owns it now
  const uint16_t block = table.AddBlock(1, bytes, kDskTexturePixels, handle);
  if (block == kNone) dskFree(handle);
  return block;
}

// Makes the material's pixel (and palette) blocks and points the material at them; the
// pixels themselves are copied afterwards (`copyPixels`) unless they were decoded into
// the block, the palette at once. Blocks are made (or bound) on the table's own thread
// only; the copies may run anywhere.
bool reserveTexture(CDskTbl& table, CMtl& m, DecodedTexture& texture, PixelCopy& copy) {
  if (!texture.loaded || texture.bytes() == 0 || texture.bytes() > kMaxBlockBytes) return false;
  const bool decodedInPlace = texture.block != nullptr;
  const uint16_t block = decodedInPlace ? addDecodedBlock(table, texture)
                                        : table.Add(1, static_cast<uint32_t>(texture.bytes()), kDskTexturePixels);
  if (block == kNone) return false;
  uint16_t paletteBlock = kNone;
  if (texture.pixelBytes == 1) {
    paletteBlock = addBlockCopy(table, texture.palette.data(), texture.palette.size(), kDskPalette);
    if (paletteBlock == kNone) return false;
  }
  const uint16_t frames = m.frameCount();
  m.SetWidth(uint16_t(texture.width));
  m.SetHeight(uint16_t(frames >= 2 ? texture.height / frames : texture.height));
  m.SetBitsPerPixel(uint8_t(texture.pixelBytes * 8));
  m.SetPixels(block);
  if (paletteBlock != kNone) m.SetPalette(paletteBlock);
  if (!decodedInPlace) copy = {static_cast<uint8_t*>(table.Block(block)), texture.pixels.data(), texture.bytes()};
  return true;
}

// The copies of a group's pixels into their blocks, on every thread: writing tens of
// megabytes into fresh pages is otherwise a serial pause between decoding and stitching.
void copyPixels(const std::vector<PixelCopy>& copies) {
  constexpr size_t kPiece = size_t(1) << 20;
  std::vector<std::pair<size_t, size_t>> pieces;  // (copy, offset)
  for (size_t c = 0; c < copies.size(); ++c)
    for (size_t offset = 0; offset < copies[c].bytes; offset += kPiece) pieces.emplace_back(c, offset);
  lv::parallelFor(static_cast<int>(pieces.size()), [&](int k) {
    const PixelCopy& copy = copies[pieces[size_t(k)].first];
    const size_t offset = pieces[size_t(k)].second;
    std::memcpy(copy.to + offset, copy.from + offset, std::min(kPiece, copy.bytes - offset));
  });
}

// One decoding with the trace lines it wrote, kept for the table's own thread.
struct DecodedWithTrace {
  DecodedTexture texture;
  std::string trace;
};

// Decodes the maps of a group of materials at once, one thread per file: a set's images
// are independent files, and their pixels are what loading a set waits for.
std::vector<DecodedWithTrace> decodeTextures(const std::vector<TextureOrder>& orders) {
  const int count = static_cast<int>(orders.size());
  std::vector<DecodedWithTrace> out(orders.size());
  lv::parallelFor(count, [&](int k) {
    TraceCapture capture;
    out[static_cast<size_t>(k)].texture = decodeTexture(orders[static_cast<size_t>(k)]);
    out[static_cast<size_t>(k)].trace = capture.take();
  });
  return out;
}

// The range of materials to work on (see the header).
void materialRange(int first, int last, uint32_t count, uint32_t& from, uint32_t& to) {
  if (first < 0 && last < 0) {
    from = 0;
    to = count - 1;
    return;
  }
  const uint32_t a = first < 0 ? 0 : uint32_t(first), b = last < 0 ? 0 : uint32_t(last);
  from = std::min(a, b);
  to = std::min(std::max(a, b), count - 1);
}
}  // namespace

int LoadMaterialTextures(CDskTbl& table, const std::vector<std::string>& mapNames, int first, int last) {
  CMtl* materials = table.SlotRecords<CMtl>(kSlotMaterials);
  const uint32_t count = table.SlotCount(kSlotMaterials);
  if (!materials || count == 0) return 0;
  uint32_t from, to;
  materialRange(first, last, count, from, to);
  // The files are decoded a group at a time (as many as there are threads), so that at
  // most one group's pixels wait outside the table.
  int loaded = 0;
  const uint32_t group = static_cast<uint32_t>(std::max(1, lv::workerThreads()));
  for (uint32_t begin = from; begin <= to;) {
    std::vector<TextureOrder> orders;
    uint32_t end = begin;
    for (; end <= to && orders.size() < group; ++end) {
      const CMtl& m = materials[end];
      const std::string name = end < mapNames.size() ? mapNames[end] : std::string();
      if ((m.flags() & kMtlMap) && !name.empty())
        orders.push_back({end, name, m.name(), (m.flags() & kMtlAlpha) != 0, m.quarterTurns()});
    }
    std::vector<DecodedWithTrace> decoded = decodeTextures(orders);
    std::vector<PixelCopy> copies;
    size_t next = 0;
    for (uint32_t i = begin; i < end; ++i) {
      CMtl& m = materials[i];
      if (!(m.flags() & kMtlMap)) {
        MakeShadingRamp(table, uint16_t(i));
      } else if (next < orders.size() && orders[next].material == i) {
        DecodedWithTrace& d = decoded[next++];
        traceReplay(d.trace);
        PixelCopy copy;
        if (reserveTexture(table, m, d.texture, copy)) {
          if (copy.bytes) copies.push_back(copy);
          ++loaded;
        } else {
          m.SetFlags(m.flags() & ~kMtlMap);
          MakeShadingRamp(table, uint16_t(i));
        }
      }
    }
    copyPixels(copies);
    decoded.clear();  // the group's pixels are in the table now
    begin = end;
  }
  CMtl& background = materials[count - 1];
  background.SetName("BGND");
  background.SetFlags(background.flags() | kMtlBackground);
  return loaded;
}
