// LoadMaterialTextures: texture images of materials, found beside the scene and stored in
// the table as 8-bit (colour key), RGB or RGBA pixels.
#include "scene/materialtextures.h"

#include <algorithm>
#include <cstring>

#include "core/trace.h"
#include "filelib/image.h"
#include "platform/paths.h"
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
bool loadAlpha(const MapPath& map, const CImage& colour, const CMtl& m, std::vector<uint8_t>& alpha) {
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
  traceLog("Can't load material %s alpha %s\n", m.name().c_str(), path.c_str());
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

bool loadTexture(CDskTbl& table, CMtl& m, const std::string& name) {
  const MapPath map = splitMapName(name);
  CImage image;
  std::string path = map.path();
  bool loaded = image.Load(path) != 0;
  if (!loaded && !map.hadFolder) loaded = image.Load(parentFolder(map.folder) + map.title + map.extension) != 0;
  // The table keeps 16-bit sizes: anything larger cannot be a texture.
  if (!loaded || !image.pixels || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF ||
      image.height > 0xFFFF) {
    traceLog("Can't load material %s image %s\n", m.name().c_str(), path.c_str());
    return false;
  }
  const bool alphaFlag = (m.flags() & kMtlAlpha) != 0;
  uint32_t width = uint32_t(image.width), height = uint32_t(image.height);
  std::vector<uint8_t> pixels, palette, alpha;
  uint32_t pixelBytes;
  if (image.bytesPerPixel == 1 && alphaFlag) {
    // A colour-key texture keeps the image's indices and palette (a grey ramp when the
    // image has none); index 0 is the transparent colour.
    pixelBytes = 1;
    pixels.assign(image.pixels, image.pixels + size_t(width) * height);
    palette = paletteOf(image);
  } else {
    if (image.bytesPerPixel == 3 && alphaFlag) loadAlpha(map, image, m, alpha);
    pixelBytes = alpha.empty() ? 3 : 4;
    pixels = colourTexture(image, alpha);
    if (pixels.empty()) return false;
    if (pixelBytes == 3 && alphaFlag)  // the colour key: near-black becomes black
      for (size_t i = 0; i < pixels.size(); i += 3)
        if (pixels[i] < 32 && pixels[i + 1] < 32 && pixels[i + 2] < 32) pixels[i] = pixels[i + 1] = pixels[i + 2] = 0;
    const int turns = m.quarterTurns();
    pixels = turnPixels(pixels, width, height, pixelBytes, turns);
    if (turns & 1) std::swap(width, height);
  }
  const uint16_t block = addBlockCopy(table, pixels.data(), pixels.size(), kDskTexturePixels);
  if (block == kNone) return false;
  uint16_t paletteBlock = kNone;
  if (pixelBytes == 1) {
    paletteBlock = addBlockCopy(table, palette.data(), palette.size(), kDskPalette);
    if (paletteBlock == kNone) return false;
  }
  const uint16_t frames = m.frameCount();
  m.SetWidth(uint16_t(width));
  m.SetHeight(uint16_t(frames >= 2 ? height / frames : height));
  m.SetBitsPerPixel(uint8_t(pixelBytes * 8));
  m.SetPixels(block);
  if (paletteBlock != kNone) m.SetPalette(paletteBlock);
  return true;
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
  int loaded = 0;
  for (uint32_t i = from; i <= to; ++i) {
    CMtl& m = materials[i];
    const std::string name = i < mapNames.size() ? mapNames[i] : std::string();
    if (!(m.flags() & kMtlMap)) {
      MakeShadingRamp(table, uint16_t(i));
    } else if (!name.empty()) {
      if (loadTexture(table, m, name)) {
        ++loaded;
      } else {
        m.SetFlags(m.flags() & ~kMtlMap);
        MakeShadingRamp(table, uint16_t(i));
      }
    }
  }
  CMtl& background = materials[count - 1];
  background.SetName("BGND");
  background.SetFlags(background.flags() | kMtlBackground);
  return loaded;
}
