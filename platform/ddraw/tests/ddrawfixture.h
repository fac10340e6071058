#pragma once
// The layer's test fixture: a device rig (devicerig.h) with a fault plan reset around each
// test, drawing helpers and pixel read-back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/ddraw/d3d.h"
#include "platform/ddraw/faults.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/ddraw/tests/devicerig.h"

namespace lvtest {

class DeviceFixture : public ::testing::Test, public DeviceRig {
 protected:
  void SetUp() override { lv::dd::resetDeviceFaults(); }
  void TearDown() override {
    release();
    lv::dd::resetDeviceFaults();
  }

  void build(uint32_t width, uint32_t height, uint32_t colourBits = 32, uint32_t depthBits = 16,
             const GUID& deviceGuid = IID_IDirect3DRGBDevice) {
    ASSERT_EQ(DeviceRig::build(width, height, colourBits, depthBits, deviceGuid), D3D_OK);
  }

  HRESULT drawTL(D3DPRIMITIVETYPE type, std::vector<D3DTLVERTEX> v, DWORD flags = 0) {
    device->BeginScene();
    HRESULT hr = device->DrawPrimitive(type, D3DFVF_TLVERTEX, v.data(), static_cast<DWORD>(v.size()), flags);
    device->EndScene();
    return hr;
  }

  HRESULT draw(D3DPRIMITIVETYPE type, std::vector<D3DVERTEX> v, DWORD flags = 0) {
    device->BeginScene();
    HRESULT hr = device->DrawPrimitive(type, D3DFVF_VERTEX, v.data(), static_cast<DWORD>(v.size()), flags);
    device->EndScene();
    return hr;
  }

  // An off-screen plain surface in system memory.
  IDirectDrawSurface4* offscreen(DWORD w, DWORD h, uint32_t bits) {
    DDSURFACEDESC2 d = surfaceDesc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = w, d.dwHeight = h;
    d.ddpfPixelFormat = lvtest::rgbFormat(bits);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    return s;
  }

  // 0x00RRGGBB of a render-target pixel (16-bit pixels widened by bit replication).
  uint32_t pixel(IDirectDrawSurface4* s, int x, int y) {
    DDSURFACEDESC2 d = surfaceDesc();
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch + x * (d.ddpfPixelFormat.dwRGBBitCount / 8);
    uint32_t value = 0;
    if (d.ddpfPixelFormat.dwRGBBitCount == 32) {
      std::memcpy(&value, p, 4);
      value &= 0xFFFFFF;
    } else {
      uint16_t v;
      std::memcpy(&v, p, 2);
      const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
      value = (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    s->Unlock(nullptr);
    return value;
  }
  uint32_t pixel(int x, int y) { return pixel(target, x, y); }

  uint32_t rawPixel(IDirectDrawSurface4* s, int x, int y) {
    DDSURFACEDESC2 d = surfaceDesc();
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    const uint32_t bytes = (d.ddpfPixelFormat.dwFlags & DDPF_ZBUFFER) ? (d.ddpfPixelFormat.dwZBufferBitDepth == 16 ? 2 : 4)
                                                                       : d.ddpfPixelFormat.dwRGBBitCount / 8;
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes);
    s->Unlock(nullptr);
    return value;
  }

  // The rectangle of pixels that differ from the background.
  RECT coveredRect(uint32_t background) {
    DDSURFACEDESC2 d = surfaceDesc();
    target->GetSurfaceDesc(&d);
    RECT r{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < static_cast<int>(d.dwHeight); ++y)
      for (int x = 0; x < static_cast<int>(d.dwWidth); ++x)
        if (pixel(x, y) != background) {
          r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }

};

}  // namespace lvtest
