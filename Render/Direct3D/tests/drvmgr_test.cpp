// The driver manager's choice rules over small hand-made catalogues: which mode, which
// device, and what each lookup falls back to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <iterator>

#include "Render/Direct3D/drvmgr.h"

namespace {

using DrvMgr::DeviceInfo;
using DrvMgr::DriverInfo;
using DrvMgr::ModeInfo;

ModeInfo mode(uint32_t w, uint32_t h, uint32_t bpp) {
  ModeInfo m;
  m.desc.dwSize = sizeof(DDSURFACEDESC2);
  m.desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  m.desc.dwWidth = w;
  m.desc.dwHeight = h;
  m.desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  m.desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
  m.desc.ddpfPixelFormat.dwRGBBitCount = bpp;
  return m;
}

GUID guidOf(uint32_t n) { return GUID{n, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}; }

DeviceInfo device(GUID guid, bool hardware, DWORD depths) {
  DeviceInfo d;
  d.guid = guid;
  (hardware ? d.hardware : d.emulation).dwDeviceRenderBitDepth = depths;
  if (hardware) d.hardware.dcmColorModel = D3DCOLOR_RGB;
  return d;
}

struct Catalogue {
  DriverInfo driver;
  Catalogue(std::initializer_list<ModeInfo> modes, std::initializer_list<DeviceInfo> devices) {
    driver.modes.assign(modes);
    driver.devices.assign(devices);
  }
  ModeInfo* modeAt(size_t i) { return &*std::next(driver.modes.begin(), long(i)); }
  DeviceInfo* deviceAt(size_t i) { return &*std::next(driver.devices.begin(), long(i)); }
};

TEST(DrvMgrRules, ModeAccessorsNeedTheirFlags) {
  ModeInfo m = mode(800, 600, 16);
  uint32_t w = 0, h = 0, bpp = 0, refresh = 9;
  EXPECT_EQ(m.info(w, h, bpp, refresh), 0);
  EXPECT_EQ(w * h * bpp, 800u * 600u * 16u);
  EXPECT_EQ(refresh, 0u);
  m.desc.dwFlags &= ~DWORD{DDSD_HEIGHT};
  EXPECT_EQ(m.height(), 0u);
  EXPECT_EQ(m.info(w, h, bpp, refresh), E_FAIL);
  ModeInfo shortDesc = mode(800, 600, 16);
  shortDesc.desc.dwSize = 100;
  EXPECT_EQ(shortDesc.info(w, h, bpp, refresh), E_FAIL);
  ModeInfo indexed = mode(640, 480, 8);
  EXPECT_FALSE(indexed.isPalettized());
  indexed.desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  EXPECT_TRUE(indexed.isPalettized());
  ModeInfo badFormat = mode(800, 600, 16);
  badFormat.desc.ddpfPixelFormat.dwSize = 0;
  EXPECT_EQ(badFormat.bitsPerPixel(), 0u);
}

TEST(DrvMgrRules, DepthFlags) {
  const std::pair<uint32_t, DWORD> cases[] = {{1, DDBD_1},   {2, DDBD_2},   {4, DDBD_4},  {8, DDBD_8}, {16, DDBD_16},
                                              {24, DDBD_24}, {32, DDBD_32}, {15, 0},      {0, 0}};
  for (auto [bpp, flag] : cases) EXPECT_EQ(DrvMgr::BitDepthFlag(bpp), flag) << bpp;
  const DeviceInfo software = device(guidOf(1), false, DDBD_16 | DDBD_24);
  EXPECT_TRUE(software.supports(mode(640, 480, 24)));
  EXPECT_FALSE(software.supports(mode(640, 480, 32)));
  DeviceInfo hardwareListsEmulation = device(guidOf(2), true, DDBD_32);
  hardwareListsEmulation.emulation.dwDeviceRenderBitDepth = DDBD_16;
  EXPECT_FALSE(hardwareListsEmulation.supports(mode(640, 480, 16))) << "a hardware device goes by its hardware part";
}

TEST(DrvMgrRules, FindModeFallsBackToTheLast640x480x8ElseTheFirst) {
  Catalogue c({mode(800, 600, 16), mode(640, 480, 8), mode(1024, 768, 32), mode(640, 480, 8)}, {});
  ModeInfo* fallback = nullptr;
  EXPECT_EQ(DrvMgr::FindMode(&c.driver, 1024, 768, 32, &fallback), c.modeAt(2));
  EXPECT_EQ(DrvMgr::FindMode(&c.driver, 1, 1, 1, &fallback), nullptr);
  EXPECT_EQ(fallback, c.modeAt(3));
  Catalogue without({mode(800, 600, 16), mode(640, 480, 16)}, {});
  EXPECT_EQ(DrvMgr::FindMode(&without.driver, 1, 1, 1, &fallback), nullptr);
  EXPECT_EQ(fallback, without.modeAt(0));
}

TEST(DrvMgrRules, FindDeviceFallsBackHardwareThenRgbThenMmxThenFirst) {
  const GUID other1 = guidOf(7), other2 = guidOf(8), unknown = guidOf(99);
  struct Case {
    const char* what;
    std::initializer_list<DeviceInfo> devices;
    size_t fallback;
  };
  const Case cases[] = {
      {"hardware", {device(IID_IDirect3DMMXDevice, false, 0), device(IID_IDirect3DRGBDevice, false, 0),
                    device(other1, true, 0), device(other2, true, 0)}, 2},
      {"rgb", {device(other1, false, 0), device(IID_IDirect3DMMXDevice, false, 0),
               device(IID_IDirect3DRGBDevice, false, 0)}, 2},
      {"mmx", {device(other1, false, 0), device(IID_IDirect3DMMXDevice, false, 0)}, 1},
      {"first", {device(other1, false, 0), device(other2, false, 0)}, 0},
  };
  for (const Case& k : cases) {
    Catalogue c({}, k.devices);
    DeviceInfo* fallback = nullptr;
    EXPECT_EQ(DrvMgr::FindDevice(&c.driver, &unknown, &fallback), nullptr) << k.what;
    EXPECT_EQ(fallback, c.deviceAt(k.fallback)) << k.what;
    EXPECT_EQ(DrvMgr::FindDevice(&c.driver, &other1, nullptr), &*std::find_if(c.driver.devices.begin(), c.driver.devices.end(),
                                                                                 [&](const DeviceInfo& d) { return d.guid == other1; }))
        << k.what;
  }
}

TEST(DrvMgrRules, FindDeviceForModeWalksFromTheLast) {
  Catalogue c({mode(640, 480, 16), mode(640, 480, 32)},
              {device(guidOf(1), true, DDBD_16 | DDBD_32), device(guidOf(2), false, DDBD_16),
               device(guidOf(3), true, DDBD_16), device(guidOf(4), true, DDBD_32)});
  ModeInfo* m16 = c.modeAt(0);
  DeviceInfo* fallback = nullptr;
  // Without an identifier: the last-listed hardware device that renders at 16 bits.
  EXPECT_EQ(DrvMgr::FindDeviceForMode(&c.driver, nullptr, m16, &fallback), c.deviceAt(2));
  EXPECT_EQ(DrvMgr::FindDeviceForMode(&c.driver, nullptr, m16, nullptr), nullptr) << "only when a fallback is asked";
  const GUID software = guidOf(2), wrongDepth = guidOf(4);
  EXPECT_EQ(DrvMgr::FindDeviceForMode(&c.driver, &software, m16, &fallback), c.deviceAt(1));
  EXPECT_EQ(DrvMgr::FindDeviceForMode(&c.driver, &wrongDepth, m16, &fallback), nullptr);
  EXPECT_EQ(fallback, c.deviceAt(0)) << "the first-listed device that renders at the depth";
  EXPECT_EQ(DrvMgr::FindDeviceForMode(&c.driver, nullptr, nullptr, &fallback), nullptr);
  EXPECT_EQ(fallback, nullptr);
}

TEST(DrvMgrRules, FindModeForDeviceFallsBackToTheLastItSupports) {
  Catalogue c({mode(1024, 768, 32), mode(800, 600, 16), mode(640, 480, 16), mode(800, 600, 32)},
              {device(guidOf(1), false, DDBD_16)});
  DeviceInfo* d = c.deviceAt(0);
  ModeInfo* fallback = nullptr;
  EXPECT_EQ(DrvMgr::FindModeForDevice(&c.driver, 800, 600, 16, d, &fallback), c.modeAt(1));
  EXPECT_EQ(DrvMgr::FindModeForDevice(&c.driver, 1024, 768, 32, d, &fallback), nullptr);
  EXPECT_EQ(fallback, c.modeAt(2));
  EXPECT_EQ(DrvMgr::FindModeForDevice(&c.driver, 800, 600, 16, nullptr, &fallback), nullptr);
  EXPECT_EQ(fallback, nullptr);
}

// Full-screen defaults without a mode asked for: the desktop's own mode when the device
// renders at its depth, otherwise the last mode the device supports; a mode asked for is
// kept.
TEST(DrvMgrRules, FullScreenDefaults) {
  struct Case {
    const char* desktop;
    DWORD deviceDepths;
    uint32_t w, h, bpp;  // the request; 0 for none
    size_t expected;     // index into the modes below
  };
  const Case cases[] = {
      {"1920x1080x32", DDBD_16 | DDBD_32, 0, 0, 0, 3},
      {"1024x768x32", DDBD_16 | DDBD_32, 0, 0, 0, 2},
      {"1024x768x32", DDBD_16, 0, 0, 0, 1},
      {"1920x1080x32", DDBD_16 | DDBD_32, 800, 600, 16, 1},
      {"1920x1080x32", DDBD_16 | DDBD_32, 0, 600, 16, 3},
      // A saved mode that this display does not offer (saved on a larger screen): the
      // desktop's own, not the last mode listed.
      {"1024x768x32", DDBD_16 | DDBD_32, 1600, 1200, 32, 2},
      {"1024x768x32", DDBD_16, 1600, 1200, 32, 1},
  };
  for (const Case& c : cases) {
    setenv("LUMIVEX_DISPLAY_MODE", c.desktop, 1);
    Catalogue catalogue({mode(640, 480, 16), mode(800, 600, 16), mode(1024, 768, 32), mode(1920, 1080, 32)},
                        {device(guidOf(1), true, c.deviceDepths)});
    ModeInfo* m = nullptr;
    DeviceInfo* d = nullptr;
    ASSERT_EQ(DrvMgr::ChooseFullscreenDefaults(&catalogue.driver, nullptr, c.w, c.h, c.bpp, &m, &d), 1) << c.desktop;
    EXPECT_EQ(m, catalogue.modeAt(c.expected)) << c.desktop << " " << c.w << "x" << c.h << "x" << c.bpp;
    EXPECT_EQ(d, catalogue.deviceAt(0));
  }
  unsetenv("LUMIVEX_DISPLAY_MODE");
  Catalogue none({mode(640, 480, 8)}, {device(guidOf(1), true, DDBD_32)});
  ModeInfo* m = nullptr;
  DeviceInfo* d = nullptr;
  EXPECT_EQ(DrvMgr::ChooseFullscreenDefaults(&none.driver, nullptr, 0, 0, 0, &m, &d), 0);
}

}  // namespace
