#pragma once
// A DirectDraw surface in memory: primary, back buffer, off-screen render target, depth
// buffer or texture (with its mip levels). Its texture face is IDirect3DTexture2.
#include <memory>
#include <vector>

#include "platform/ddraw/comptr.h"
#include "platform/ddraw/d3d.h"
#include "platform/ddraw/displaycontext.h"
#include "platform/ddraw/pixelformat.h"

namespace lv::dd {

class PaletteImpl;
class ClipperImpl;
struct TextureImage;

class SurfaceImpl final : public IDirectDrawSurface4, public IDirect3DTexture2, private RefCounted {
 public:
  // Makes a surface (with its back buffers or mip levels) from a description.
  static HRESULT create(const std::shared_ptr<DisplayContext>& context, const DDSURFACEDESC2& desc,
                        SurfaceImpl** surface);

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }

  HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) override;
  HRESULT Blt(LPRECT destRect, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx) override;
  HRESULT DeleteAttachedSurface(DWORD flags, IDirectDrawSurface4* surface) override;
  HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) override;
  HRESULT GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface4** surface) override;
  HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
  HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT GetPalette(LPDIRECTDRAWPALETTE* palette) override;
  HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
  HRESULT GetSurfaceDesc(LPDDSURFACEDESC2 desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE event) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT Restore() override;
  HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
  HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
  HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) override;
  HRESULT Unlock(LPRECT rect) override;

  // IDirect3DTexture2
  HRESULT GetHandle(IDirect3DDevice2* device, D3DTEXTUREHANDLE* handle) override;
  HRESULT PaletteChanged(DWORD start, DWORD count) override;
  HRESULT Load(IDirect3DTexture2* source) override;

  // For the device and the rasteriser.
  static SurfaceImpl* fromInterface(IDirectDrawSurface4* surface);
  static SurfaceImpl* fromTexture(IDirect3DTexture2* texture);
  static SurfaceImpl* fromTextureHandle(D3DTEXTUREHANDLE handle);
  PixelKind kind() const { return kind_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  int32_t pitch() const { return pitch_; }
  uint8_t* pixels() { return memory_.get(); }
  DWORD caps() const { return caps_; }
  bool lost() const { return lost_; }
  void markLost() { lost_ = true; }
  bool managedTexture() const { return (caps2_ & DDSCAPS2_TEXTUREMANAGE) != 0; }
  // The attached depth buffer, or null.
  SurfaceImpl* depthBuffer() const;
  // The next smaller mip level, or null.
  SurfaceImpl* nextMipLevel() const;
  const PALETTEENTRY* paletteEntries() const;
  // Counts every change of the pixels (and of the palette) so that derived data can be kept.
  uint64_t contentVersion() const;
  void contentChanged() { ++version_; }
  // The texture as the rasteriser samples it (8-bit A, R, G, B per texel, every level).
  std::shared_ptr<const TextureImage> textureImage();

 private:
  SurfaceImpl(const std::shared_ptr<DisplayContext>& context, PixelKind kind, uint32_t width, uint32_t height,
              DWORD caps, DWORD caps2);
  ~SurfaceImpl() override;
  HRESULT allocate();
  void present();
  HRESULT fill(const RECT& rect, uint32_t raw);
  HRESULT copyFrom(SurfaceImpl& source, const RECT& sourceRect, const RECT& destRect);
  bool clipToWindow(RECT& dest, RECT& source, bool stretch) const;

  std::shared_ptr<DisplayContext> context_;
  PixelKind kind_;
  uint32_t width_, height_;
  int32_t pitch_ = 0;
  DWORD caps_, caps2_;
  std::unique_ptr<uint8_t[]> memory_;
  uint64_t memoryBytes_ = 0;
  bool countedInVideoMemory_ = false;
  bool lost_ = false;
  bool locked_ = false;
  uint64_t version_ = 0;
  std::vector<ComPtr<SurfaceImpl>> attached_;
  ComPtr<PaletteImpl> palette_;
  ComPtr<ClipperImpl> clipper_;
  DDCOLORKEY keys_[4] = {};
  DWORD keyFlags_ = 0;
  HDC dc_ = nullptr;
  D3DTEXTUREHANDLE handle_ = 0;
  std::shared_ptr<const TextureImage> textureImage_;
  uint64_t textureImageVersion_ = ~0ull;
  std::vector<uint32_t> frame_;  // the converted frame present hands over, kept from frame to frame
};

}  // namespace lv::dd
