// Reading a material's map out of the scene table and writing it into texture surfaces.
#include "Render/Direct3D/texturepixels.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Render/Direct3D/devicehelpers.h"
#include "Render/Direct3D/renderstatus.h"
#include "core/trace.h"
#include "scene/dsktbl.h"

namespace lv::render {

namespace {

// 256 colours for one-byte maps: the material's own palette, else the scene's (through
// the material's remap array when it has one).
bool colourTable(const CDskTbl& table, const CMtl& m, std::array<Rgba, 256>& out) {
  const uint8_t* own = ownPaletteBytes(table, m);
  const uint8_t* scene = scenePaletteBytes(table);
  const uint8_t* remap = remapBytes(table, m);
  if (!own && !scene) return false;
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t* c = own ? own + 3 * i : scene + 3 * size_t(remap ? remap[i] : i);
    out[i] = Rgba{c[0], c[1], c[2], 255};
  }
  return true;
}

uint32_t pack(const Rgba& t, const TextureFormat& f) {
  auto put = [](uint8_t v, uint32_t width, uint32_t shift) {
    return width ? (uint32_t(v) >> (8 - std::min<uint32_t>(width, 8))) << shift : 0u;
  };
  return put(t.r, f.redWidth, f.redShift) | put(t.g, f.greenWidth, f.greenShift) |
         put(t.b, f.blueWidth, f.blueShift) | put(t.a, f.alphaWidth, f.alphaShift);
}

Rgba unpack(uint32_t v, const TextureFormat& f) {
  auto get = [v](uint32_t width, uint32_t shift) -> uint8_t {
    if (!width) return 255;
    const uint32_t raw = (v >> shift) & ((1u << width) - 1);
    return uint8_t(width >= 8 ? raw : (raw << (8 - width)));
  };
  return Rgba{get(f.redWidth, f.redShift), get(f.greenWidth, f.greenShift), get(f.blueWidth, f.blueShift),
              get(f.alphaWidth, f.alphaShift)};
}

uint32_t bytesPerTexel(const TextureFormat& f) { return (f.bitsPerTexel + 7) / 8; }

void writeTexels(const DDSURFACEDESC2& locked, const std::vector<Rgba>& texels, const TextureFormat& f) {
  const uint32_t d = bytesPerTexel(f);
  // A four-byte texel whose format leaves its fourth byte to no channel carries the
  // alpha there all the same: the source's, else 255.
  const uint32_t colourBits = f.format.dwRBitMask | f.format.dwGBitMask | f.format.dwBBitMask | f.format.dwRGBAlphaBitMask;
  const bool spareFourthByte = d == 4 && (colourBits & 0xFF000000u) == 0;
  for (uint32_t y = 0; y < locked.dwHeight; ++y)
    for (uint32_t x = 0; x < locked.dwWidth; ++x) {
      const Rgba& t = texels[size_t(y) * locked.dwWidth + x];
      const uint32_t v = pack(t, f) | (spareFourthByte ? uint32_t(t.a) << 24 : 0u);
      std::memcpy(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch + x * d, &v, d);
    }
}

void writeIndices(const DDSURFACEDESC2& locked, const std::vector<uint8_t>& indices) {
  for (uint32_t y = 0; y < locked.dwHeight; ++y)
    std::memcpy(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch, &indices[size_t(y) * locked.dwWidth],
                locked.dwWidth);
}

std::vector<Rgba> readTexels(const DDSURFACEDESC2& locked, const TextureFormat& f) {
  const uint32_t d = bytesPerTexel(f);
  std::vector<Rgba> out(size_t(locked.dwWidth) * locked.dwHeight);
  for (uint32_t y = 0; y < locked.dwHeight; ++y)
    for (uint32_t x = 0; x < locked.dwWidth; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, static_cast<const uint8_t*>(locked.lpSurface) + y * locked.lPitch + x * d, d);
      out[size_t(y) * locked.dwWidth + x] = unpack(v, f);
    }
  return out;
}

// One frame of a map: colours, or for a one-byte map going into an 8-bit texture the
// indices of the palette that texture shows.
struct FramePixels {
  std::vector<Rgba> colours;
  std::vector<uint8_t> indices;
};

// False when the array is short, the depth unknown or a one-byte map has no palette.
bool readFrame(const CDskTbl& table, const CMtl& m, uint32_t frame, bool wantIndices, FramePixels& out) {
  const uint32_t bpp = m.bitsPerPixel();
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const uint32_t b = bpp / 8;
  const uint64_t pixels = uint64_t(m.width()) * m.height();
  const uint64_t frames = std::max<uint32_t>(1, m.frameCount());
  const uint8_t* block = arrayBytes(table, m.pixels(), b * pixels * frames);
  if (!block) return false;
  const uint8_t* p = block + b * pixels * (frame % frames);
  if (b == 1) {
    const uint8_t* own = ownPaletteBytes(table, m);
    if (!own && !scenePaletteBytes(table)) return false;
    if (wantIndices) {
      // The texture shows the own palette, else the scene's: an index reaches the scene's
      // colour through the remap array.
      const uint8_t* remap = own ? nullptr : remapBytes(table, m);
      out.indices.resize(pixels);
      for (uint64_t i = 0; i < pixels; ++i) out.indices[i] = remap ? remap[p[i]] : p[i];
      return true;
    }
    std::array<Rgba, 256> palette{};
    colourTable(table, m, palette);
    out.colours.resize(pixels);
    for (uint64_t i = 0; i < pixels; ++i) out.colours[i] = palette[p[i]];
    return true;
  }
  out.colours.resize(pixels);
  for (uint64_t i = 0; i < pixels; ++i, p += b) {
    if (b == 2) {
      const uint16_t v = uint16_t(p[0] | (p[1] << 8));
      out.colours[i] = Rgba{uint8_t(((v >> 10) & 31) * 8), uint8_t(((v >> 5) & 31) * 8), uint8_t((v & 31) * 8), 255};
    } else {
      out.colours[i] = Rgba{p[0], p[1], p[2], b == 4 ? p[3] : uint8_t(255)};
    }
  }
  return true;
}

void logFailure(HRESULT hr, const char* message) {
  RenderStatus status;
  status.setResult(hr);
  logAndClear(status, message);
}

}  // namespace

CMtl* textureMaterial(const TextureSource& source) {
  if (!source.table) return nullptr;
  CMtl* materials = source.table->SlotRecords<CMtl>(kSlotMaterials);
  if (!materials || source.index >= source.table->SlotCount(kSlotMaterials)) return nullptr;
  return &materials[source.index];
}

const uint8_t* arrayBytes(const CDskTbl& table, uint16_t d, uint64_t need) {
  const DskDescriptor* descriptor = table.Present(d) ? table.Descriptor(d) : nullptr;
  if (!descriptor) return nullptr;
  uint64_t size = 0;
  const uint8_t* block = dskLockSized(descriptor->block(), size);
  return block && size >= need ? block : nullptr;
}

const uint8_t* ownPaletteBytes(const CDskTbl& table, const CMtl& m) {
  return int16_t(m.palette()) > 0 ? arrayBytes(table, m.palette(), kDskPaletteBytes) : nullptr;
}
const uint8_t* remapBytes(const CDskTbl& table, const CMtl& m) {
  return int16_t(m.remap()) > 0 ? arrayBytes(table, m.remap(), 256) : nullptr;
}
const uint8_t* scenePaletteBytes(const CDskTbl& table) {
  return arrayBytes(table, table.slotIndex(kSlotPalette), kDskPaletteBytes);
}

bool mapInfo(const TextureSource& source, MapInfo& info) {
  const CMtl* m = textureMaterial(source);
  if (!m) return false;
  info.name = m->name();
  info.ownPalette = ownPaletteBytes(*source.table, *m) != nullptr;
  info.width = m->width(), info.height = m->height();
  info.bitsPerPixel = m->bitsPerPixel();
  info.frames = m->frameCount();
  return info.width > 0 && info.height > 0 && info.frames > 0;
}

std::vector<Rgba> resample(const std::vector<Rgba>& src, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) {
  if (sw == dw && sh == dh) return src;
  std::vector<Rgba> out(size_t(dw) * dh);
  const uint64_t stepX = (uint64_t(sw) << 16) / dw, stepY = (uint64_t(sh) << 16) / dh;
  auto at = [&](uint32_t x, uint32_t y) -> const Rgba& {
    return src[size_t(std::min(y, sh - 1)) * sw + std::min(x, sw - 1)];
  };
  const bool shrinking = dw <= sw || dh <= sh;
  for (uint32_t y = 0; y < dh; ++y)
    for (uint32_t x = 0; x < dw; ++x) {
      Rgba& t = out[size_t(y) * dw + x];
      if (shrinking) {
        const uint32_t x0 = uint32_t((x * stepX) >> 16), x1 = std::max(x0 + 1, uint32_t(((x + 1) * stepX) >> 16));
        const uint32_t y0 = uint32_t((y * stepY) >> 16), y1 = std::max(y0 + 1, uint32_t(((y + 1) * stepY) >> 16));
        uint64_t sum[4] = {}, n = 0;
        for (uint32_t yy = y0; yy < y1; ++yy)
          for (uint32_t xx = x0; xx < x1; ++xx, ++n) {
            const Rgba& s = at(xx, yy);
            sum[0] += s.r, sum[1] += s.g, sum[2] += s.b, sum[3] += s.a;
          }
        t = Rgba{uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n), uint8_t(sum[3] / n)};
      } else {
        const uint64_t fx16 = x * stepX, fy16 = y * stepY;
        const uint32_t sx = uint32_t(fx16 >> 16), sy = uint32_t(fy16 >> 16);
        const uint32_t fx = uint32_t((fx16 >> 12) & 15), fy = uint32_t((fy16 >> 12) & 15);
        const Rgba &a = at(sx, sy), &b = at(sx + 1, sy), &c = at(sx, sy + 1), &d = at(sx + 1, sy + 1);
        auto mix = [&](uint8_t Rgba::*ch) {
          return uint8_t(((16 - fx) * (16 - fy) * a.*ch + fx * (16 - fy) * b.*ch + (16 - fx) * fy * c.*ch +
                          fx * fy * d.*ch) / 256);
        };
        t = Rgba{mix(&Rgba::r), mix(&Rgba::g), mix(&Rgba::b), mix(&Rgba::a)};
      }
    }
  return out;
}

std::vector<Rgba> mipLevelBelow(const std::vector<Rgba>& upper, uint32_t w, uint32_t h) {
  const uint32_t lw = std::max<uint32_t>(1, w / 2), lh = std::max<uint32_t>(1, h / 2);
  std::vector<Rgba> out(size_t(lw) * lh);
  static constexpr uint32_t kWeights[3] = {1, 2, 1};
  for (uint32_t y = 0; y < lh; ++y)
    for (uint32_t x = 0; x < lw; ++x) {
      uint32_t sum[4] = {};
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          // A missing neighbour's weight goes to the border texel.
          const uint32_t ux = uint32_t(std::clamp<int>(int(2 * x) + i, 0, int(w) - 1));
          const uint32_t uy = uint32_t(std::clamp<int>(int(2 * y) + j, 0, int(h) - 1));
          const uint32_t weight = kWeights[i + 1] * kWeights[j + 1];
          const Rgba& s = upper[size_t(uy) * w + ux];
          sum[0] += weight * s.r, sum[1] += weight * s.g, sum[2] += weight * s.b, sum[3] += weight * s.a;
        }
      out[size_t(y) * lw + x] = Rgba{uint8_t(sum[0] / 16), uint8_t(sum[1] / 16), uint8_t(sum[2] / 16), uint8_t(sum[3] / 16)};
    }
  return out;
}

std::vector<uint8_t> resampleNearest(const std::vector<uint8_t>& src, uint32_t sw, uint32_t sh, uint32_t dw,
                                     uint32_t dh) {
  if (sw == dw && sh == dh) return src;
  std::vector<uint8_t> out(size_t(dw) * dh);
  const uint64_t stepX = (uint64_t(sw) << 16) / dw, stepY = (uint64_t(sh) << 16) / dh;
  for (uint32_t y = 0; y < dh; ++y) {
    const uint32_t sy = std::min(sh - 1, uint32_t((y * stepY) >> 16));
    for (uint32_t x = 0; x < dw; ++x)
      out[size_t(y) * dw + x] = src[size_t(sy) * sw + std::min(sw - 1, uint32_t((x * stepX) >> 16))];
  }
  return out;
}

uint8_t nearestEntry(const PaletteEntries& entries, const Rgba& c) {
  uint32_t best = 0, bestDistance = UINT32_MAX;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const int dr = int(entries[i].peRed) - c.r, dg = int(entries[i].peGreen) - c.g, db = int(entries[i].peBlue) - c.b;
    const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return uint8_t(best);
}

bool fillSurface(const TextureSource& source, uint32_t frame, IDirectDrawSurface4* surface, const TextureFormat& format,
                 const PaletteEntries* palette) {
  const CMtl* m = textureMaterial(source);
  if (!m) return false;
  if (m->pixels() == kNone) {
    traceLog("Empty Map in Material %s\n", m->name().c_str());
    return false;
  }
  const uint32_t d = bytesPerTexel(format);
  if (d < 1 || d > 4 || (format.palettized && !palette)) {
    traceLog("Unsupported Texture Format\n");
    return false;
  }
  FramePixels pixels;
  if (!readFrame(*source.table, *m, frame, format.palettized && m->bitsPerPixel() == 8, pixels)) return false;
  DDSURFACEDESC2 locked = emptyDesc();
  if (HRESULT hr = surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr); FAILED(hr)) {
    logFailure(hr, "Lock failed while loading surface(loadtex)");
    return false;
  }
  const uint32_t sw = m->width(), sh = m->height(), dw = locked.dwWidth, dh = locked.dwHeight;
  if (!format.palettized) {
    writeTexels(locked, resample(pixels.colours, sw, sh, dw, dh), format);
  } else if (!pixels.indices.empty()) {
    writeIndices(locked, resampleNearest(pixels.indices, sw, sh, dw, dh));
  } else {
    const std::vector<Rgba> colours = resample(pixels.colours, sw, sh, dw, dh);
    std::vector<uint8_t> indices(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) indices[i] = nearestEntry(*palette, colours[i]);
    writeIndices(locked, indices);
  }
  surface->Unlock(nullptr);
  return true;
}

int32_t fillMipChain(IDirectDrawSurface4* top, const TextureFormat& format) {
  RenderStatus& status = textureStatus();
  if (format.palettized || (format.bitsPerTexel != 16 && format.bitsPerTexel != 32))
    return status.check("This MipMap texture format not supported");
  IDirectDrawSurface4* upper = top;
  upper->AddRef();
  int32_t result = 0;
  while (upper && !result) {
    DDSCAPS2 caps{DDSCAPS_MIPMAP, 0, 0, 0};
    IDirectDrawSurface4* lower = nullptr;
    if (HRESULT hr = upper->GetAttachedSurface(&caps, &lower); FAILED(hr) || !lower) {
      // No further level ends the chain; any other failure stops it.
      if (hr != DDERR_NOTFOUND) result = status.fail(hr, "GetAttachedSurface failed");
      break;
    }
    DDSURFACEDESC2 u = emptyDesc(), l = emptyDesc();
    if (SUCCEEDED(upper->Lock(nullptr, &u, DDLOCK_WAIT, nullptr))) {
      try {
        const std::vector<Rgba> above = readTexels(u, format);
        upper->Unlock(nullptr);
        const std::vector<Rgba> below = mipLevelBelow(above, u.dwWidth, u.dwHeight);
        if (SUCCEEDED(lower->Lock(nullptr, &l, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr))) {
          writeTexels(l, below, format);
          lower->Unlock(nullptr);
        }
      } catch (const std::bad_alloc&) {
        upper->Unlock(nullptr);
        result = status.check("Can't alloc temp buffers");
      }
    }
    upper->Release();
    upper = lower;
  }
  if (upper) upper->Release();
  return result;
}

}  // namespace lv::render
