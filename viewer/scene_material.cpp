// The material commands of the "DATA" vocabulary: the frame cache, engine updates,
// images and text written into a texture, and saving a texture as an image file.
#include <cstring>
#include <vector>

#include "bus.h"
#include "core/trace.h"
#include "filelib/image.h"
#include "irender.h"
#include "platform/paths.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/materialcache.h"
#include "viewer/scenemessages.h"
#include "viewer/textdraw.h"
#include "viewer/texturearrays.h"

namespace {
// The caches follow the table's materials: another count rebuilds them all.
void prepareCaches(std::vector<MaterialFrameCache>& caches, int count) {
  if (static_cast<int>(caches.size()) != count) caches.assign(static_cast<size_t>(count), MaterialFrameCache());
}
}  // namespace

int SceneMessages::Material() {
  if (components_.size() < 4) return 0;
  const std::string& name = Component(2);
  int count = 0;
  CMtl* materials = slotRecords<CMtl>(*s_.table_, kSlotMaterials, count);
  int index = -1;
  for (int i = 0; i < count && index < 0; ++i)
    if (materials[i].name() == name) index = i;
  if (index < 0) {
    traceLog("IScene: can't find MATERIAL '%s'\n", name.c_str());
    return 0;
  }
  prepareCaches(s_.caches_, count);
  const std::string cmd = Last();
  traceLog("IScene: %s.%s.%s\n", Component(0).c_str(), name.c_str(), cmd.c_str());
  CMtl& m = materials[index];
  const auto i = static_cast<unsigned short>(index);
  if (cmd == "CACHE") {
    s_.caches_[index].enabled = s_.bus->readInt() != 0;
  } else if (cmd == "UPDATE") {
    if (!EngineValid()) return BUS_MALFORMED;
    s_.engine_->UpdateMaterial(s_.group_, materials, i);
    s_.engine_->SetBackground(s_.group_, static_cast<unsigned short>(count - 1));
  } else if (cmd == "TEXT") {
    return MaterialText(index);
  } else if (cmd == "SAVE") {
    return MaterialSave(index);
  } else if (cmd == "TRANSP") {
    m.SetTransparency(static_cast<uint8_t>(s_.bus->readChar()));
    if (EngineValid()) s_.engine_->UpdateMaterial(s_.group_, materials, i);
  } else if (cmd == "FRAME") {
    const int frame = s_.bus->readInt();
    if (EngineValid()) s_.engine_->SetMaterialFrame(s_.group_, frame, i);
  } else if (cmd == "MAP") {
    return MaterialMap(index);
  }
  Redraw();
  return 0;
}

// MAP: an image into the texture. An image of the texture's size and depth while the
// cache holds paths becomes one more frame; any other image makes a new one-frame
// texture.
int SceneMessages::MaterialMap(int index) {
  if (!EngineValid()) return 0;
  const std::string path = s_.bus->readString();
  // Cache keys are case-blind, as the file names of the scenes' own system were; the
  // file itself is opened by the name as given.
  const std::string key = lv::toUpper(path);
  int count = 0;
  CMtl* materials = slotRecords<CMtl>(*s_.table_, kSlotMaterials, count);
  CMtl& m = materials[index];
  MaterialFrameCache& cache = s_.caches_[index];
  const auto i = static_cast<unsigned short>(index);
  if (!(m.flags() & (kMtlMap | kMtlBackground))) return 0;
  m.SetFlags(m.flags() | kMtlMap);
  if (cache.enabled && cache.Find(key) && cache.currentFrame < m.frameCount()) {
    s_.engine_->SetMaterialFrame(s_.group_, cache.currentFrame, i);
    return 0;
  }
  CImage image;
  if (!image.Load(path) || !image.pixels || image.width <= 0 || image.height <= 0) return 0;
  if (image.width > 0xFFFF || image.height > 0xFFFF || image.bytesPerPixel < 1 || image.bytesPerPixel > 4) return 0;
  const uint64_t size = image.PixelBytes();
  const TextureView old = textureOf(*s_.table_, m);
  const uint64_t frames = m.frameCount();
  const bool append = image.width == m.width() && image.height == m.height() && image.bytesPerPixel != 1 &&
                      cache.size() >= 1 && image.bytesPerPixel * 8 == m.bitsPerPixel() && old.pixels &&
                      frames > 0 && old.pixelBytes >= frames * size && frames < 0xFFFF;
  uint64_t target = 0;
  if (append) {
    std::vector<unsigned char> kept(old.pixels, old.pixels + frames * size);
    if (!defineTexturePixels(*s_.table_, m, (frames + 1) * size)) return 0;
    std::memcpy(textureOf(*s_.table_, m).pixels, kept.data(), kept.size());
    m.SetFrameCount(static_cast<uint16_t>(frames + 1));
    target = frames;  // the new last frame
  } else {
    if (!defineTexturePixels(*s_.table_, m, size)) return 0;
    cache.Clear();
    m.SetWidth(static_cast<uint16_t>(image.width));
    m.SetHeight(static_cast<uint16_t>(image.height));
    m.SetBitsPerPixel(static_cast<uint8_t>(8 * image.bytesPerPixel));
    m.SetFrameCount(1);
    m.SetFramePeriod(0);
    m.SetFlags(image.bytesPerPixel == 4 ? (m.flags() | kMtlAlpha) : (m.flags() & ~kMtlAlpha));
  }
  if (image.bytesPerPixel == 3 && cache.enabled)
    cache.Assign(key, static_cast<int>(target));
  else
    cache.currentFrame = static_cast<int>(target);
  if (image.bytesPerPixel == 1 && !ensureTexturePalette(*s_.table_, m)) return 0;
  const TextureView now = textureOf(*s_.table_, m);
  if (now.palette && image.palette) std::memcpy(now.palette, image.palette, 768);
  if (unsigned char* frame = now.frame(target)) std::memcpy(frame, image.pixels, size);
  s_.engine_->UpdateMaterial(s_.group_, materials, i);
  s_.engine_->SetMaterialFrame(s_.group_, cache.currentFrame, i);
  Redraw();
  return 0;
}

// SAVE: the texture's first frame as an image file. A stored document (a scene being
// replayed by "FILE") never names a file for the program to write. The path is used as
// given, not upper-cased: file names here are case-sensitive, and an upper-cased name
// would write a file other than the one the sender named.
int SceneMessages::MaterialSave(int index) {
  const std::string path = s_.bus->readString();
  const char* sender = s_.bus->streamName(s_.bus->deliveredSender());
  if (sender && std::strcmp(sender, "FILE") == 0) {
    traceLog("IScene: SAVE to '%s' from a stored document refused\n", path.c_str());
    return 0;
  }
  int count = 0;
  CMtl& m = slotRecords<CMtl>(*s_.table_, kSlotMaterials, count)[index];
  if (!(m.flags() & kMtlMap)) return 0;
  const TextureView tex = textureOf(*s_.table_, m);
  if (tex.frame(0) && m.bitsPerPixel() >= 8) {
    CImage image;
    image.bytesPerPixel = m.bitsPerPixel() / 8;
    image.width = m.width();
    image.height = m.height();
    image.palette = tex.palette;
    image.pixels = tex.pixels;
    if (!image.Save(path)) traceLog("IScene: can't save MATERIAL '%s' to '%s'\n", m.name().c_str(), path.c_str());
    image.Reset();
  }
  Redraw();
  return 0;
}

namespace {
struct TextArgs {
  std::string text, font;
  int height, x, y, red, green, blue, shadow, keep;
};

// The palette index nearest to the colour; ties go to the higher index.
int nearestIndex(const unsigned char* palette, int r, int g, int b) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const long dr = palette[3 * i] - r, dg = palette[3 * i + 1] - g, db = palette[3 * i + 2] - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d <= bestDistance) best = i, bestDistance = d;
  }
  return best;
}

void putPixel(unsigned char* frame, uint64_t i, int bytesPerPixel, int index, const unsigned char rgb[3]) {
  if (bytesPerPixel == 1) {
    frame[i] = static_cast<unsigned char>(index);
  } else {
    std::memcpy(frame + i * bytesPerPixel, rgb, 3);  // a fourth byte stays
  }
}
}  // namespace

// TEXT: text drawn into the current frame of the texture, optionally with a shadow one
// pixel down and right; keep 0 starts from a black 24-bit texture.
int SceneMessages::MaterialText(int index) {
  TextArgs a;
  a.text = s_.bus->readString();
  a.font = s_.bus->readString();
  a.height = s_.bus->readInt(), a.x = s_.bus->readInt(), a.y = s_.bus->readInt();
  a.red = s_.bus->readInt(), a.green = s_.bus->readInt(), a.blue = s_.bus->readInt();
  a.shadow = s_.bus->readInt(), a.keep = s_.bus->readInt();
  if (a.font.empty()) a.font = "Arial";
  if (a.height == 0) a.height = 24;
  int count = 0;
  CMtl* materials = slotRecords<CMtl>(*s_.table_, kSlotMaterials, count);
  CMtl& m = materials[index];
  MaterialFrameCache& cache = s_.caches_[index];
  if (!a.keep) {
    cache.Clear();
    if (m.bitsPerPixel() != 24) {
      const uint64_t bytes = static_cast<uint64_t>(m.width()) * m.height() * 3;
      if (!defineTexturePixels(*s_.table_, m, bytes)) return 0;
      m.SetBitsPerPixel(24), m.SetFrameCount(1), m.SetFramePeriod(0);
    }
  }
  const int bpp = m.bitsPerPixel() / 8;
  const TextureView tex = textureOf(*s_.table_, m);
  unsigned char* frame = cache.currentFrame >= 0 && cache.currentFrame < m.frameCount() ? tex.frame(cache.currentFrame) : nullptr;
  // A short pixel array, or an 8-bit texture without its palette, is left as it is.
  const bool drawable = frame && (bpp == 3 || bpp == 4 || (bpp == 1 && tex.palette));
  TextBitmap bitmap;
  if (drawable && drawTextBitmap(bitmap, m.width(), m.height(), a.text, a.font, a.height, a.x, a.y)) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(a.red), static_cast<unsigned char>(a.green),
                                  static_cast<unsigned char>(a.blue)};
    // The palette is searched for the very colour a 24-bit texture gets: the file's
    // values as bytes (an unbounded integer would also overflow the distances).
    const int colourIndex = bpp == 1 ? nearestIndex(tex.palette, rgb[0], rgb[1], rgb[2]) : 0;
    const unsigned char grey[3] = {8, 8, 8};
    if (!a.keep) std::memset(frame, 0, tex.frameBytes);
    const uint64_t w = bitmap.width;
    // The last row is never written, so a shadow pixel stays inside the frame.
    const uint64_t end = bitmap.height > 1 ? (bitmap.height - 1) * w - 1 : 0;
    for (uint64_t i = 0; i < end; ++i) {
      if (!bitmap.bits[i]) continue;
      putPixel(frame, i, bpp, colourIndex, rgb);
      if (a.shadow) putPixel(frame, i + w + 1, bpp, 0, grey);
    }
  }
  if (s_.engine_) {
    s_.engine_->UpdateMaterial(s_.group_, materials, static_cast<unsigned short>(index));
    s_.engine_->SetMaterialFrame(s_.group_, cache.currentFrame, static_cast<unsigned short>(index));
  }
  Redraw();
  return 0;
}
