#pragma once
// CRenderTexture: a material's texture map as device surfaces, one per animation frame,
// sized to what the device and the scene's video memory estimate allow, in the current
// texture format, with mip levels when no resampling was needed. A hardware device draws
// from a copy in video memory unless Direct3D manages the texture; a software device, or
// a managed texture, draws from the frame surface itself.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Render/Direct3D/textureformat.h"
#include "platform/ddraw/d3d.h"

class CDskTbl;

namespace lv::render {

// Where a texture's pixels come from: material `index` of a scene table.
struct TextureSource {
  CDskTbl* table = nullptr;
  uint16_t index = 0;
};

// What the device allows a texture.
struct TextureLimits {
  uint32_t maxWidth = 256, maxHeight = 256;
  bool squareOnly = false;
  uint32_t videoMemoryMB = 100;
};
// The device's limits from its description (texture video memory not included) into
// limits; the result of the device's GetCaps.
HRESULT deviceTextureLimits(IDirect3DDevice3* device, TextureLimits& limits);
// The memory budget side S for all textured materials of a table.
uint32_t textureBudgetSide(const CDskTbl* table, uint32_t videoMemoryMB);
// Final power-of-two size of a map (budget S given) under the limits and options.
void finalTextureSize(uint32_t width, uint32_t height, const TextureLimits& limits, uint32_t budgetSide,
                      bool force256, uint32_t& outWidth, uint32_t& outHeight);

class CRenderTexture {
 public:
  CRenderTexture() = default;
  ~CRenderTexture() { Release(); }
  CRenderTexture(const CRenderTexture&) = delete;
  CRenderTexture& operator=(const CRenderTexture&) = delete;

  int32_t Load(IDirect3DDevice3* device, const TextureSource& source, bool mipmaps, bool managed);
  int32_t Reload(IDirect3DDevice3* device);
  // Restores a lost device copy and loads the current frame into it again; failures are
  // logged, the result is 0.
  int32_t Restore();
  int32_t SetFrame(int frame);
  // 0 without a device surface; 1 for a managed texture (drawing binds the texture
  // itself); otherwise the device texture's handle, 0 when it cannot be had.
  D3DTEXTUREHANDLE Handle(IDirect3DDevice3* device);
  IDirect3DTexture2* texture() const { return texture_; }
  IDirectDrawSurface4* systemSurface() const { return system_; }
  IDirectDrawSurface4* deviceSurface() const { return device_; }
  bool separateCopy() const { return device_ && device_ != system_; }
  bool managed() const { return managed_; }
  bool hasMipLevels() const { return mipLevels_; }
  bool palettized() const { return palettized_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  uint32_t frameCount() const { return uint32_t(frames_.size()); }
  int currentFrame() const { return current_; }
  void Release();

 private:
  DDSURFACEDESC2 frameDescription(const TextureFormat& format) const;
  int32_t loadFrame(IDirectDraw4* dd, const TextureFormat& format, uint32_t frame,
                    const std::array<PALETTEENTRY, 256>* palette);
  int32_t makeDeviceSurface(IDirectDraw4* dd, bool software);
  int32_t createDeviceCopy(IDirectDraw4* dd);
  int32_t attachPalettes(IDirectDraw4* dd);
  int32_t loadIntoDevice();
  void releaseDeviceCopy();

  std::string name_;
  TextureSource source_;
  bool mipmaps_ = false, managed_ = true, mipLevels_ = false, palettized_ = false;
  uint32_t width_ = 256, height_ = 256;
  int current_ = 0;
  DDSURFACEDESC2 description_{};                 // of the frame surfaces
  std::array<PALETTEENTRY, 256> palette_{};      // 8-bit formats
  IDirectDrawSurface4* system_ = nullptr;        // the current frame's surface (one of frames_)
  IDirectDrawSurface4* device_ = nullptr;        // what Direct3D draws from; owned when a copy
  IDirect3DTexture2* texture_ = nullptr;         // of the device surface
  IDirectDraw4* copyOwner_ = nullptr;            // kept while a device copy exists, to remake it
  std::vector<IDirectDrawSurface4*> frames_;
};

}  // namespace lv::render
