// Texture loading: surfaces per frame filled from the map in the current format, mip
// levels, palettes, the device copy a hardware device draws from, restoring and frames.
#include "Render/Direct3D/rendertexture.h"

#include <cstdio>

#include "Render/Direct3D/devicehelpers.h"
#include "Render/Direct3D/renderoptions.h"
#include "Render/Direct3D/renderstatus.h"
#include "Render/Direct3D/texturepixels.h"
#include "core/trace.h"

namespace lv::render {

namespace {

IDirectDraw4* directDrawOf(IDirect3DDevice3* device) {
  IDirect3D3* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return nullptr;
  IDirectDraw4* dd = nullptr;
  if (FAILED(d3d->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd)))) dd = nullptr;
  d3d->Release();
  return dd;
}

// A software device describes itself in the emulation part only.
bool isSoftware(IDirect3DDevice3* device) {
  D3DDEVICEDESC hardware{}, emulation{};
  hardware.dwSize = emulation.dwSize = sizeof(D3DDEVICEDESC);
  return FAILED(device->GetCaps(&hardware, &emulation)) || hardware.dwFlags == 0;
}

// Total video memory in megabytes (100 when unknown), logged with the free part.
uint32_t videoMemoryMB(IDirectDraw4* dd) {
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 0, 0, 0};
  DWORD total = 0, free = 0;
  uint32_t totalMB = 100, freeMB = 100;
  if (SUCCEEDED(dd->GetAvailableVidMem(&caps, &total, &free))) totalMB = total >> 20, freeMB = free >> 20;
  traceLog("Video Memory Free: %d (%d)\n", int(freeMB), int(totalMB));
  return totalMB;
}

void logLimitsOnce(const TextureLimits& limits) {
  static bool logged = false;
  if (logged) return;
  logged = true;
  traceLog("MaxTextureSize %d*%d\n", int(limits.maxWidth), int(limits.maxHeight));
  traceLog("Require pow2=%d quad=%d\n", 1, limits.squareOnly ? 1 : 0);
}

// A step's message, formatted with the texture's name and size, in front of the text so far.
int32_t failStep(RenderStatus& status, const char* format, const std::string& name, uint32_t w, uint32_t h) {
  char text[200];
  std::snprintf(text, sizeof text, format, name.c_str(), int(w), int(h));
  return status.fail(text);
}

int32_t failText(RenderStatus& status, HRESULT hr, const char* format, const std::string& name, uint32_t w, uint32_t h) {
  status.setResult(hr);
  return failStep(status, format, name, w, h);
}

}  // namespace

void CRenderTexture::Release() {
  releaseDeviceCopy();
  releaseInto(texture_);
  device_ = nullptr;
  system_ = nullptr;
  for (IDirectDrawSurface4*& s : frames_) releaseInto(s);
  frames_.clear();
  mipLevels_ = false;
  palettized_ = false;
  current_ = 0;
}

void CRenderTexture::releaseDeviceCopy() {
  if (device_ && device_ != system_) {
    releaseInto(texture_);
    releaseInto(device_);
  }
  releaseInto(copyOwner_);
}

int32_t CRenderTexture::Load(IDirect3DDevice3* device, const TextureSource& source, bool mipmaps, bool managed) {
  RenderStatus& status = textureStatus();
  IDirectDraw4* dd = device ? directDrawOf(device) : nullptr;
  if (!dd) return status.check("No lpDD");
  Release();
  source_ = source;
  mipmaps_ = mipmaps, managed_ = managed;
  const int32_t result = [&] {
    MapInfo info;
    if (!mapInfo(source, info)) return status.check("Can't get texture caps");
    name_ = info.name;
    TextureLimits limits;
    if (HRESULT hr = deviceTextureLimits(device, limits); FAILED(hr)) return status.setResult(hr);
    logLimitsOnce(limits);
    limits.videoMemoryMB = videoMemoryMB(dd);
    finalTextureSize(info.width, info.height, limits, textureBudgetSide(source.table, limits.videoMemoryMB),
                     textureSettings().force256 != 0, width_, height_);
    const TextureFormat* format = textureFormatForLoad();
    if (!format) return status.code;
    palettized_ = format->palettized && format->bitsPerTexel == 8;
    if (palettized_ && !texturePalette(source, palette_)) return status.check("Can't get texture palette");
    // Mip levels only for a map that keeps its size, of one frame, in a colour format.
    const bool sameSize = width_ == info.width && height_ == info.height;
    mipLevels_ = mipmaps_ && !palettized_ && info.frames == 1 && sameSize;
    description_ = frameDescription(*format);
    for (uint32_t frame = 0; frame < info.frames; ++frame) {
      if (!sameSize)
        traceLog("Resizing texture %s (%d*%d --> %d*%d)...\n", name_.c_str(), int(info.width), int(info.height),
                 int(width_), int(height_));
      if (int32_t r = loadFrame(dd, *format, frame, palettized_ ? &palette_ : nullptr)) return r;
    }
    system_ = frames_[0];
    if (int32_t r = makeDeviceSurface(dd, isSoftware(device))) return r;
    if (palettized_)
      if (int32_t r = attachPalettes(dd)) return r;
    return loadIntoDevice();
  }();
  dd->Release();
  if (result) {
    Release();
    return status.code ? status.code : result;
  }
  status.clear();
  return 0;
}

DDSURFACEDESC2 CRenderTexture::frameDescription(const TextureFormat& format) const {
  DDSURFACEDESC2 desc = emptyDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = width_, desc.dwHeight = height_;
  desc.ddpfPixelFormat = format.format;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | (managed_ ? 0u : DWORD{DDSCAPS_SYSTEMMEMORY});
  if (mipLevels_) desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
  if (managed_) desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  return desc;
}

int32_t CRenderTexture::loadFrame(IDirectDraw4* dd, const TextureFormat& format, uint32_t frame,
                                  const std::array<PALETTEENTRY, 256>* palette) {
  RenderStatus& status = textureStatus();
  DDSURFACEDESC2 desc = description_;
  IDirectDrawSurface4* surface = nullptr;
  if (HRESULT hr = dd->CreateSurface(&desc, &surface, nullptr); FAILED(hr) || !surface)
    return failText(status, FAILED(hr) ? hr : RenderError::Generic, "Can't create %s src texture surface %d*%d", name_,
                    width_, height_);
  frames_.push_back(surface);
  if (!fillSurface(source_, frame, surface, format, palette)) {
    char text[160];
    std::snprintf(text, sizeof text, "Can't load %s texture surface", name_.c_str());
    return status.check(text);
  }
  if (mipLevels_) {
    if (const int32_t result = fillMipChain(surface, format)) {
      char text[160];
      std::snprintf(text, sizeof text, "Can't load %s texture surface", name_.c_str());
      status.fail(text);
      return result;
    }
  }
  return 0;
}

int32_t CRenderTexture::makeDeviceSurface(IDirectDraw4* dd, bool software) {
  RenderStatus& status = textureStatus();
  if (software || managed_) {
    device_ = system_;
    if (HRESULT hr = device_->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture_)); FAILED(hr)) {
      texture_ = nullptr;
      return failText(status, hr, "Creation Video texture %s(%d,%d) failed!", name_, width_, height_);
    }
    traceLog("Video texture %s(%d,%d) == System\n", name_.c_str(), int(width_), int(height_));
    return 0;
  }
  dd->AddRef();
  copyOwner_ = dd;
  return createDeviceCopy(dd);
}

int32_t CRenderTexture::createDeviceCopy(IDirectDraw4* dd) {
  RenderStatus& status = textureStatus();
  DDSURFACEDESC2 desc = description_;
  desc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~DWORD{DDSCAPS_SYSTEMMEMORY}) | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
  IDirectDrawSurface4* copy = nullptr;
  if (HRESULT hr = dd->CreateSurface(&desc, &copy, nullptr); FAILED(hr) || !copy) {
    status.fail(FAILED(hr) ? hr : RenderError::Generic, "Device Surface creation failed");
    return failStep(status, "Creation Video texture %s(%d,%d) failed!", name_, width_, height_);
  }
  device_ = copy;
  traceLog("Video Texture %12s(%d,%d) created\n", name_.c_str(), int(width_), int(height_));
  if (IDirectDrawPalette* palette = nullptr; SUCCEEDED(system_->GetPalette(&palette)) && palette) {
    device_->SetPalette(palette);
    palette->Release();
  }
  if (HRESULT hr = device_->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture_)); FAILED(hr)) {
    texture_ = nullptr;
    return failText(status, hr, "Creation Video texture %s(%d,%d) failed!", name_, width_, height_);
  }
  return 0;
}

int32_t CRenderTexture::attachPalettes(IDirectDraw4* dd) {
  RenderStatus& status = textureStatus();
  IDirectDrawPalette* palette = nullptr;
  if (HRESULT hr = dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, palette_.data(), &palette, nullptr); FAILED(hr))
    return status.fail(hr, "Can't create texture palette");
  HRESULT hr = D3D_OK;
  for (IDirectDrawSurface4* s : frames_)
    if (SUCCEEDED(hr)) hr = s->SetPalette(palette);
  if (SUCCEEDED(hr) && separateCopy()) hr = device_->SetPalette(palette);
  palette->Release();
  return FAILED(hr) ? status.fail(hr, "Can't set texture palette") : 0;
}

int32_t CRenderTexture::loadIntoDevice() {
  RenderStatus& status = textureStatus();
  if (!device_ || !texture_) return status.own(RenderError::NotInitialized, "No device texture");
  if (!system_) return status.check("No System Surface");
  if (!separateCopy() || device_->IsLost() == DDERR_SURFACELOST) return 0;
  IDirect3DTexture2* systemTexture = nullptr;
  HRESULT hr = system_->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&systemTexture));
  if (SUCCEEDED(hr)) {
    hr = texture_->Load(systemTexture);
    systemTexture->Release();
  }
  if (FAILED(hr)) {
    status.setResult(hr);
    logAndClear(status, "Loading MemoryTexture in DeviceTexture failed");
  }
  return 0;
}

int32_t CRenderTexture::Reload(IDirect3DDevice3* device) {
  if (!source_.table) return textureStatus().check("No Source Info to Reload texture");
  return Load(device, source_, mipmaps_, managed_);
}

int32_t CRenderTexture::Restore() {
  if (!separateCopy()) return 0;
  RenderStatus& status = textureStatus();
  // The copy is loaded from the frame surfaces: a device layer that lost them too gets
  // them back first (their pixels stay).
  for (IDirectDrawSurface4* frame : frames_)
    if (frame->IsLost() == DDERR_SURFACELOST) frame->Restore();
  HRESULT hr = D3D_OK;
  if (device_->IsLost() == DDERR_SURFACELOST) hr = device_->Restore();
  if (hr == DDERR_WRONGMODE) {
    // The display mode changed under the copy: it is made anew.
    status.setResult(hr);
    logAndClear(status, "Texture surface made anew");
    releaseInto(texture_);
    releaseInto(device_);
    hr = createDeviceCopy(copyOwner_) ? status.code : D3D_OK;
    if (SUCCEEDED(hr) && palettized_) hr = attachPalettes(copyOwner_) ? status.code : D3D_OK;
  }
  if (SUCCEEDED(hr)) hr = loadIntoDevice() ? status.code : D3D_OK;
  if (FAILED(hr)) {
    status.setResult(hr);
    logAndClear(status, ("Can't restore texture " + name_).c_str());
  }
  return 0;
}

int32_t CRenderTexture::SetFrame(int frame) {
  if (frames_.empty()) return 0;
  const int count = int(frames_.size());
  const int wanted = ((frame % count) + count) % count;
  if (wanted == current_) return 0;
  IDirectDrawSurface4* next = frames_[size_t(wanted)];
  if (!separateCopy()) {
    IDirect3DTexture2* texture = nullptr;
    if (HRESULT hr = next->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)); FAILED(hr))
      return textureStatus().setResult(hr);
    releaseInto(texture_);
    texture_ = texture;
    system_ = device_ = next;
    current_ = wanted;
    return 0;
  }
  system_ = next;
  current_ = wanted;
  return loadIntoDevice();
}

D3DTEXTUREHANDLE CRenderTexture::Handle(IDirect3DDevice3* device) {
  if (!device_) return 0;
  if (managed_) return 1;
  Restore();
  IDirect3DDevice2* device2 = nullptr;
  D3DTEXTUREHANDLE handle = 0;
  HRESULT hr = device ? device->QueryInterface(IID_IDirect3DDevice2, reinterpret_cast<void**>(&device2)) : RenderError::InvalidParams;
  if (SUCCEEDED(hr)) {
    hr = texture_ ? texture_->GetHandle(device2, &handle) : RenderError::NotInitialized;
    device2->Release();
  }
  if (FAILED(hr)) {
    RenderStatus& status = textureStatus();
    status.setResult(hr);
    logAndClear(status, "Can't get Texture Handle");
    return 0;
  }
  return handle;
}

}  // namespace lv::render
