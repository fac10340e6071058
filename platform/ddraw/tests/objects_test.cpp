// The DirectDraw and Direct3D objects: the catalogue, surfaces and their faults to mend,
// presenting to the window, palettes, clippers and lent device contexts.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ddraw/gdi.h"
#include "platform/ddraw/rasterbands.h"
#include "platform/handles.h"
#include "platform/ddraw/tests/ddrawfixture.h"

namespace {

// Text drawing fills cairo's and fontconfig's caches, which live as long as the process.
class FontCaches : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

using lvtest::DeviceFixture;
using lvtest::surfaceDesc;

struct Driver { bool primary; std::string name; };
BOOL collectDriver(GUID* guid, LPSTR, LPSTR name, LPVOID context) {
  static_cast<std::vector<Driver>*>(context)->push_back({guid == nullptr, name});
  return 1;
}

struct Device { GUID guid; std::string name; D3DDEVICEDESC hardware, emulation; };
HRESULT collectDevice(GUID* guid, LPSTR, LPSTR name, LPD3DDEVICEDESC hw, LPD3DDEVICEDESC hel, LPVOID context) {
  static_cast<std::vector<Device>*>(context)->push_back({*guid, name, *hw, *hel});
  return D3DENUMRET_OK;
}

HRESULT collectFormat(LPDDPIXELFORMAT f, LPVOID context) {
  static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*f);
  return D3DENUMRET_OK;
}

HRESULT collectMode(LPDDSURFACEDESC2 d, LPVOID context) {
  static_cast<std::vector<lv::dd::ModeSize>*>(context)->push_back({d->dwWidth, d->dwHeight, d->ddpfPixelFormat.dwRGBBitCount});
  return DDENUMRET_OK;
}

class Catalogue : public DeviceFixture {};

TEST_F(Catalogue, OnePrimaryDriverAndTwoDevicesOfTheSameRasteriser) {
  std::vector<Driver> drivers;
  ASSERT_EQ(DirectDrawEnumerateA(collectDriver, &drivers), DD_OK);
  ASSERT_EQ(drivers.size(), 1u);
  EXPECT_TRUE(drivers[0].primary);

  build(64, 48);
  std::vector<Device> devices;
  ASSERT_EQ(d3d->EnumDevices(collectDevice, &devices), D3D_OK);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "RGB Emulation");
  EXPECT_TRUE(devices[0].guid == IID_IDirect3DRGBDevice);
  EXPECT_EQ(devices[0].hardware.dcmColorModel, 0u);  // a software device
  EXPECT_EQ(devices[0].emulation.dcmColorModel, D3DCOLOR_RGB);
  EXPECT_NE(devices[1].name.find("Software Rasteriser"), std::string::npos);
  EXPECT_EQ(devices[1].hardware.dcmColorModel, D3DCOLOR_RGB);  // reports itself accelerated
  for (const Device& d : devices) {
    const D3DDEVICEDESC& desc = d.hardware.dcmColorModel ? d.hardware : d.emulation;
    EXPECT_EQ(desc.dwDeviceRenderBitDepth, DWORD{DDBD_16 | DDBD_32});
    EXPECT_EQ(desc.dwDeviceZBufferBitDepth, DWORD{DDBD_16 | DDBD_24 | DDBD_32});
    EXPECT_EQ(desc.dwMaxTextureWidth, 2048u);
    EXPECT_EQ(desc.dpcTriCaps.dwRasterCaps & (D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT | D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT), 0u);
  }
}

TEST_F(Catalogue, DepthFormatsInOrderAndTextureFormats) {
  build(32, 32);
  std::vector<DDPIXELFORMAT> z, t;
  ASSERT_EQ(d3d->EnumZBufferFormats(IID_IDirect3DRGBDevice, collectFormat, &z), D3D_OK);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_EQ(z[0].dwZBufferBitDepth, 16u);
  EXPECT_EQ(z[1].dwZBufferBitDepth, 24u);
  EXPECT_EQ(z[2].dwZBufferBitDepth, 32u);
  for (const auto& f : z) EXPECT_EQ(f.dwFlags, DWORD{DDPF_ZBUFFER});
  ASSERT_EQ(device->EnumTextureFormats(collectFormat, &t), D3D_OK);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].dwRGBAlphaBitMask, 0xFF000000u);
  EXPECT_EQ(t[2].dwRBitMask, 0xF800u);
  EXPECT_EQ(t[3].dwRGBAlphaBitMask, 0x8000u);
  EXPECT_EQ(t[4].dwRGBAlphaBitMask, 0xF000u);
  EXPECT_TRUE(t[5].dwFlags & DDPF_PALETTEINDEXED8);
}

TEST_F(Catalogue, ModesAreTheDesktopsAndTheListThatFits) {
  setenv("LUMIVEX_DISPLAY_MODE", "800x600x32", 1);
  build(32, 32);
  std::vector<lv::dd::ModeSize> modes;
  ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &modes, collectMode), DD_OK);
  unsetenv("LUMIVEX_DISPLAY_MODE");
  const std::vector<lv::dd::ModeSize> expected = {{800, 600, 32}, {640, 480, 16}, {640, 480, 32}, {800, 600, 16}};
  EXPECT_EQ(modes, expected);
}

TEST_F(Catalogue, VideoMemoryIsCounted) {
  build(16, 16);
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 0, 0, 0};
  DWORD total = 0, before = 0, after = 0;
  ASSERT_EQ(dd->GetAvailableVidMem(&caps, &total, &before), DD_OK);
  EXPECT_EQ(total, 256u << 20);
  DDSURFACEDESC2 d = surfaceDesc();
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = d.dwHeight = 256;
  d.ddpfPixelFormat = lvtest::rgbFormat(32);
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
  IDirectDrawSurface4* texture = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &texture, nullptr), DD_OK);
  dd->GetAvailableVidMem(&caps, &total, &after);
  EXPECT_EQ(before - after, 256u * 256 * 4);
  texture->Release();
  dd->GetAvailableVidMem(&caps, &total, &after);
  EXPECT_EQ(after, before);
}

class Surfaces : public DeviceFixture {
 protected:
  HRESULT fill(IDirectDrawSurface4* s, uint32_t raw, RECT* r = nullptr) {
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = raw;
    return s->Blt(r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }
};

TEST_F(Surfaces, ClearFillIsTheRawValueAtBothDepths) {
  build(8, 8);
  for (uint32_t bits : {16u, 32u}) {
    IDirectDrawSurface4* s = offscreen(8, 8, bits);
    ASSERT_EQ(fill(s, 0x949492), DD_OK);
    EXPECT_EQ(rawPixel(s, 3, 5), bits == 32 ? 0x949492u : 0x9492u) << bits;
    s->Release();
  }
}

// A colour fill of a rectangle, in bands of rows on several threads: exactly the
// rectangle, every pixel of it.
TEST_F(Surfaces, RectangleFillOnSeveralThreadsCoversExactlyTheRectangle) {
  build(8, 8);
  for (uint32_t bits : {16u, 32u}) {
    IDirectDrawSurface4* s = offscreen(300, 200, bits);
    lv::dd::setRasterThreads(1);
    ASSERT_EQ(fill(s, 0), DD_OK);
    lv::dd::setRasterThreads(4);
    RECT r{5, 3, 290, 190};
    ASSERT_EQ(fill(s, 0x00123456, &r), DD_OK);
    lv::dd::setRasterThreads(0);
    const uint32_t raw = bits == 32 ? 0x123456u : 0x3456u;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(rawPixel(s, x, y), inside ? raw : 0u) << bits << " bits at " << x << "," << y;
      }
    s->Release();
  }
}

TEST_F(Surfaces, CreateSurfaceRefusesOverflowingAndEmptySizes) {
  build(8, 8);
  struct Case { DWORD w, h; HRESULT expected; };
  const Case cases[] = {{0, 10, DDERR_INVALIDPARAMS}, {0x40000000, 0x40000000, DDERR_TOOBIGSIZE},
                        {32768, 32768, DDERR_OUTOFMEMORY}, {70000, 1, DDERR_TOOBIGSIZE}};
  for (const Case& c : cases) {
    DDSURFACEDESC2 d = surfaceDesc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = c.w, d.dwHeight = c.h;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* s = reinterpret_cast<IDirectDrawSurface4*>(1);
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), c.expected) << c.w << "x" << c.h;
    EXPECT_EQ(s, nullptr);
  }
  DDSURFACEDESC2 wrongSize = surfaceDesc();
  wrongSize.dwSize = 124;
  IDirectDrawSurface4* s = nullptr;
  EXPECT_EQ(dd->CreateSurface(&wrongSize, &s, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(Surfaces, LockOnALostSurfaceAndRestore) {
  build(8, 8);
  lv::dd::DeviceFaults& f = lv::dd::deviceFaults();
  f.loseAtPresent = f.presentCalls + 1;
  IDirectDrawSurface4* s = offscreen(8, 8, 32);
  EXPECT_EQ(primary->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
  DDSURFACEDESC2 d = surfaceDesc();
  EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  HDC dc = nullptr;
  EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACELOST);
  EXPECT_EQ(s->Restore(), DD_OK);
  EXPECT_EQ(s->IsLost(), DD_OK);
  EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  s->Unlock(nullptr);
  s->Release();
}

// Direct3D keeps managed textures through a lost display; every other surface is lost.
TEST_F(Surfaces, ManagedTexturesAreNotLostWithTheDisplay) {
  build(8, 8);
  DDSURFACEDESC2 d = surfaceDesc();
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = d.dwHeight = 4;
  d.ddpfPixelFormat = lvtest::rgbFormat(32);
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  d.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  IDirectDrawSurface4* managed = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &managed, nullptr), DD_OK);
  d.ddsCaps.dwCaps2 = 0;
  IDirectDrawSurface4* plain = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &plain, nullptr), DD_OK);
  lv::dd::DeviceFaults& f = lv::dd::deviceFaults();
  f.loseAtPresent = f.presentCalls + 1;
  IDirectDrawSurface4* s = offscreen(8, 8, 32);
  EXPECT_EQ(primary->Blt(nullptr, s, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(managed->IsLost(), DD_OK);
  EXPECT_EQ(plain->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
  s->Release();
  plain->Release();
  managed->Release();
}

TEST_F(Surfaces, BltClipsToTheSurfaceAndStretches) {
  build(8, 8);
  IDirectDrawSurface4* src = offscreen(2, 2, 32);
  IDirectDrawSurface4* dst = offscreen(8, 8, 32);
  RECT q{1, 1, 2, 2};
  fill(src, 0x000000FF);
  fill(src, 0x00FF0000, &q);
  RECT dest{4, 4, 12, 12};  // half outside
  ASSERT_EQ(dst->Blt(&dest, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(rawPixel(dst, 4, 4), 0x0000FFu);
  EXPECT_EQ(rawPixel(dst, 7, 4), 0x0000FFu);  // left half of the 8-pixel stretch
  EXPECT_EQ(rawPixel(dst, 3, 3), 0u);
  RECT outside{-4, -4, 4, 4};
  ASSERT_EQ(dst->Blt(&outside, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(rawPixel(dst, 0, 0), 0xFF0000u);  // the source's bottom-right pixel lands here
  RECT bad{0, 0, 3, 3};
  EXPECT_EQ(dst->Blt(nullptr, src, &bad, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  src->Release();
  dst->Release();
}

TEST_F(Surfaces, BltToThePrimaryReachesTheWindowThroughItsClipper) {
  build(16, 8);
  IDirectDrawSurface4* s = offscreen(16, 8, 32);
  fill(s, 0x123456);
  RECT dest{10, 20, 26, 28};  // the window's client area on the screen
  ASSERT_EQ(primary->Blt(&dest, s, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(window->frameWidth(), 16);
  EXPECT_EQ(window->pixel(0, 0), 0x123456u);
  EXPECT_EQ(window->pixel(15, 7), 0x123456u);
  // The screen outside the window stays as it was.
  EXPECT_EQ(rawPixel(primary, 9, 20), 0u);
  s->Release();
}

TEST_F(Surfaces, FullScreenFlipPresentsScaled) {
  build(8, 8);
  lv::HeadlessWindow main(320, 240);
  ASSERT_EQ(dd->SetCooperativeLevel(main.handle(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_FPUSETUP), DD_OK);
  EXPECT_TRUE(main.isFullScreen());
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  DDSURFACEDESC2 d = surfaceDesc();
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.dwBackBufferCount = 1;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  IDirectDrawSurface4* front = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &front, nullptr), DD_OK);
  DDSCAPS2 back{DDSCAPS_BACKBUFFER, 0, 0, 0};
  IDirectDrawSurface4* buffer = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&back, &buffer), DD_OK);
  DDSURFACEDESC2 bd = surfaceDesc();
  buffer->GetSurfaceDesc(&bd);
  EXPECT_EQ(bd.dwWidth, 640u);
  EXPECT_EQ(bd.ddpfPixelFormat.dwRGBBitCount, 16u);
  fill(buffer, 0xF800);  // red in R5G6B5
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  ASSERT_EQ(main.frameWidth(), 320);
  EXPECT_EQ(main.pixel(160, 120), 0xFF0000u);
  // The attached back buffer lives on while referenced after the front is released.
  front->Release();
  EXPECT_EQ(buffer->Lock(nullptr, &bd, DDLOCK_WAIT, nullptr), DD_OK);
  buffer->Unlock(nullptr);
  buffer->Release();
  EXPECT_EQ(dd->SetCooperativeLevel(main.handle(), DDSCL_NORMAL), DD_OK);
  EXPECT_FALSE(main.isFullScreen());
}

TEST_F(Surfaces, AttachedDepthBufferLivesUntilItsLastReference) {
  build(8, 8);
  depth->Release();  // the render target still holds it
  IDirectDrawSurface4* z = nullptr;
  DDSCAPS2 caps{DDSCAPS_ZBUFFER, 0, 0, 0};
  ASSERT_EQ(target->GetAttachedSurface(&caps, &z), DD_OK);
  DDSURFACEDESC2 d = surfaceDesc();
  EXPECT_EQ(z->GetSurfaceDesc(&d), DD_OK);
  EXPECT_EQ(target->DeleteAttachedSurface(0, z), DD_OK);
  EXPECT_EQ(target->DeleteAttachedSurface(0, z), DDERR_SURFACENOTATTACHED);
  EXPECT_EQ(target->GetAttachedSurface(&caps, &depth), DDERR_NOTFOUND);
  depth = z;
}

TEST_F(Surfaces, MipMapChainEndsWithNotFound) {
  build(8, 8);
  DDSURFACEDESC2 d = surfaceDesc();
  d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  d.dwWidth = 8, d.dwHeight = 4;
  d.ddpfPixelFormat = lvtest::rgbFormat(16);
  d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface4* level = nullptr;
  ASSERT_EQ(dd->CreateSurface(&d, &level, nullptr), DD_OK);
  std::vector<DWORD> widths;
  DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
  HRESULT hr = DD_OK;
  while (hr == DD_OK) {
    DDSURFACEDESC2 ld = surfaceDesc();
    level->GetSurfaceDesc(&ld);
    widths.push_back(ld.dwWidth);
    IDirectDrawSurface4* next = nullptr;
    hr = level->GetAttachedSurface(&caps, &next);
    level->Release();
    level = next;
  }
  EXPECT_EQ(hr, DDERR_NOTFOUND);
  EXPECT_EQ(widths, (std::vector<DWORD>{8, 4, 2, 1}));
}

TEST_F(Surfaces, PaletteEntriesAndClipperWindow) {
  build(8, 8);
  PALETTEENTRY entries[256] = {};
  entries[10] = {1, 2, 3, 0x41};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  PALETTEENTRY back[2] = {};
  ASSERT_EQ(palette->GetEntries(0, 10, 1, back), DD_OK);
  EXPECT_EQ(back[0].peBlue, 3);
  EXPECT_EQ(back[0].peFlags, 0x41);
  EXPECT_EQ(palette->SetEntries(0, 255, 2, back), DDERR_INVALIDPARAMS);
  palette->Release();
  HWND w = 0;
  ASSERT_EQ(clipper->GetHWnd(&w), DD_OK);
  EXPECT_EQ(w, window->handle());
  EXPECT_EQ(clipper->SetHWnd(0, 0xFFFFFF), DDERR_INVALIDPARAMS);
}

TEST_F(Surfaces, LentDeviceContextDrawsText) {
  build(64, 24);
  clear(0);
  HDC dc = nullptr;
  ASSERT_EQ(target->GetDC(&dc), DD_OK);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(SetTextColor(dc, 0x0000FF), 0u);
  ASSERT_TRUE(TextOutA(dc, 2, 2, "Wi", 2));
  HDC second = nullptr;
  EXPECT_EQ(target->GetDC(&second), DDERR_DCALREADYCREATED);
  ASSERT_EQ(target->ReleaseDC(dc), DD_OK);
  int red = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 64; ++x)
      if ((pixel(x, y) & 0xFF0000) > 0x800000 && (pixel(x, y) & 0xFF) == 0) ++red;
  EXPECT_GT(red, 5);
}

TEST_F(Surfaces, InterfacesOfTheObjects) {
  build(8, 8);
  IDirectDraw4* back = nullptr;
  ASSERT_EQ(d3d->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&back)), DD_OK);
  EXPECT_EQ(back, dd);
  back->Release();
  IDirect3DDevice2* device2 = nullptr;
  ASSERT_EQ(device->QueryInterface(IID_IDirect3DDevice2, reinterpret_cast<void**>(&device2)), D3D_OK);
  IDirect3DTexture2* texture = nullptr;
  EXPECT_EQ(target->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), E_NOINTERFACE);
  device2->Release();
  IDirect3D3* fromDevice = nullptr;
  ASSERT_EQ(device->GetDirect3D(&fromDevice), D3D_OK);
  EXPECT_EQ(fromDevice, d3d);
  fromDevice->Release();
}

}  // namespace
