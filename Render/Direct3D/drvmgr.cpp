#include "Render/Direct3D/drvmgr.h"

#include "Render/Direct3D/enginenotice.h"
#include "Render/Direct3D/renderstatus.h"
#include "core/errorstatus.h"
#include "core/trace.h"
#include "platform/ddraw/display.h"

namespace DrvMgr {

namespace {

struct State {
  std::list<DriverInfo> drivers;
  bool started = false;
  int32_t lastResult = 0;
};

State& state() {
  static State s;
  return s;
}

std::string textOr(const char* text) { return text && *text ? text : "UNKNOWN"; }

// What one enumeration of a driver's modes or devices offered: the list is complete only
// when it holds every entry counted.
struct Listing {
  DriverInfo* driver;
  size_t counted = 0;
};

HRESULT modeFound(LPDDSURFACEDESC2 desc, LPVOID context) {
  auto* listing = static_cast<Listing*>(context);
  ++listing->counted;
  if (desc->dwSize != sizeof(DDSURFACEDESC2)) return DDENUMRET_CANCEL;
  listing->driver->modes.push_back(ModeInfo{*desc});
  return DDENUMRET_OK;
}

HRESULT deviceFound(GUID* guid, LPSTR description, LPSTR name, LPD3DDEVICEDESC hardware, LPD3DDEVICEDESC emulation,
                    LPVOID context) {
  auto* listing = static_cast<Listing*>(context);
  ++listing->counted;
  DeviceInfo device;
  device.flags = kLoaded;
  if (guid) device.guid = *guid;
  device.description = textOr(description);
  device.name = textOr(name);
  if (hardware) device.hardware = *hardware;
  if (emulation) device.emulation = *emulation;
  listing->driver->devices.push_back(device);
  return D3DENUMRET_OK;
}

int32_t loadModes(DriverInfo& driver, IDirectDraw4* dd) {
  if (driver.flags & kModesLoaded) return 0;
  driver.modes.clear();
  Listing listing{&driver};
  HRESULT hr = dd->EnumDisplayModes(0, nullptr, &listing, modeFound);
  if (FAILED(hr)) return hr;
  if (driver.modes.empty() || driver.modes.size() != listing.counted) return RenderError::Generic;
  driver.flags |= kModesLoaded;
  return 0;
}

int32_t loadDevices(DriverInfo& driver, IDirect3D3* d3d) {
  if (driver.flags & kDevicesLoaded) return 0;
  driver.devices.clear();
  Listing listing{&driver};
  HRESULT hr = d3d->EnumDevices(deviceFound, &listing);
  if (FAILED(hr)) return hr;
  if (driver.devices.empty() || driver.devices.size() != listing.counted) return RenderError::Generic;
  driver.flags |= kDevicesLoaded;
  return 0;
}

void showDriverFailure(const char* message, int32_t code) {
  lv::render::RenderStatus status;
  status.fail(code, message);
  lv::render::showErrorBox(status.text);
}

int32_t loadDriver(DriverInfo& driver) {
  IDirectDraw* first = nullptr;
  HRESULT hr = DirectDrawCreate(driver.createGuid(), &first, nullptr);
  if (FAILED(hr)) return hr;
  IDirectDraw4* dd = nullptr;
  hr = first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd));
  first->Release();
  if (FAILED(hr) || !dd) return RenderError::OldDirectX;
  IDirect3D3* d3d = nullptr;
  hr = dd->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d));
  if (FAILED(hr) || !d3d) {
    dd->Release();
    return RenderError::OldDirectX;
  }
  int32_t result = 0;
  driver.hardwareCaps.dwSize = driver.emulationCaps.dwSize = sizeof(DDCAPS);
  if (HRESULT caps = dd->GetCaps(&driver.hardwareCaps, &driver.emulationCaps); FAILED(caps)) {
    showDriverFailure("GetCaps failed", caps);
    result = RenderError::Generic;
  } else if (int32_t modes = loadModes(driver, dd)) {
    showDriverFailure("LoadModes failed", modes);
    result = modes;
  } else if (int32_t devices = loadDevices(driver, d3d)) {
    showDriverFailure("LoadDevices failed", devices);
    result = devices;
  } else {
    driver.flags |= kLoaded;
  }
  d3d->Release();
  dd->Release();
  return result;
}

struct Enumeration {
  int counted = 0;
};

BOOL driverFound(GUID* guid, LPSTR description, LPSTR name, LPVOID context) {
  ++static_cast<Enumeration*>(context)->counted;
  DriverInfo driver;
  if (guid) driver.guid = *guid;
  else driver.flags |= kPrimary;
  driver.name = textOr(name);
  driver.description = textOr(description);
  // A driver that cannot be loaded is left out; the others still serve.
  if (loadDriver(driver) == 0) state().drivers.push_back(std::move(driver));
  return TRUE_;
}

bool hasGuid(const GUID* wanted, const GUID& guid) { return wanted && *wanted == guid; }

}  // namespace

uint32_t ModeInfo::width() const { return (desc.dwFlags & DDSD_WIDTH) ? desc.dwWidth : 0; }
uint32_t ModeInfo::height() const { return (desc.dwFlags & DDSD_HEIGHT) ? desc.dwHeight : 0; }
uint32_t ModeInfo::bitsPerPixel() const {
  if (!(desc.dwFlags & DDSD_PIXELFORMAT) || desc.ddpfPixelFormat.dwSize != sizeof(DDPIXELFORMAT)) return 0;
  return desc.ddpfPixelFormat.dwRGBBitCount;
}

int32_t ModeInfo::info(uint32_t& w, uint32_t& h, uint32_t& bpp, uint32_t& refreshRate) const {
  if (desc.dwSize != sizeof(DDSURFACEDESC2) || !width() || !height() || !bitsPerPixel()) return E_FAIL;
  w = width(), h = height(), bpp = bitsPerPixel(), refreshRate = 0;
  return 0;
}

bool ModeInfo::sameAs(const ModeInfo& other) const {
  return width() == other.width() && height() == other.height() && bitsPerPixel() == other.bitsPerPixel();
}

bool ModeInfo::isPalettized() const {
  return desc.ddpfPixelFormat.dwFlags &
         (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8);
}

DWORD BitDepthFlag(uint32_t bpp) {
  switch (bpp) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return 0;
  }
}

bool DeviceInfo::supports(const ModeInfo& mode) const {
  const DWORD flag = BitDepthFlag(mode.bitsPerPixel());
  return flag && (ownDescription().dwDeviceRenderBitDepth & flag);
}

int32_t Start() {
  State& s = state();
  if (s.started) return 0;
  traceLog("Init DrvMgr\n");
  s.drivers.clear();
  Enumeration enumeration;
  HRESULT hr = DirectDrawEnumerateA(driverFound, &enumeration);
  if (FAILED(hr)) return s.lastResult = hr;
  if (s.drivers.empty()) return s.lastResult = RenderError::Generic;
  s.started = true;
  return s.lastResult = 0;
}

int32_t Stop() {
  State& s = state();
  if (s.started) traceLog("Fini DrvMgr\n");
  s.drivers.clear();
  s.started = false;
  return 0;
}

bool IsStarted() { return state().started; }
std::list<DriverInfo>& Drivers() { return state().drivers; }
int32_t LastResult() { return state().lastResult; }

DriverInfo* FindDriver(const GUID* guid, DriverInfo** fallback) {
  DriverInfo* found = nullptr;
  DriverInfo* lastPrimary = nullptr;
  for (DriverInfo& driver : state().drivers) {
    if (driver.isPrimary()) lastPrimary = &driver;
    if (found) continue;
    if (guid ? (!driver.isPrimary() && driver.guid == *guid) : (driver.isPrimary() && (driver.flags & kLoaded)))
      found = &driver;
  }
  if (fallback) *fallback = lastPrimary ? lastPrimary : (state().drivers.empty() ? nullptr : &state().drivers.front());
  return found;
}

DriverInfo* FindDriverOrFallback(const GUID* guid) {
  DriverInfo* fallback = nullptr;
  DriverInfo* found = FindDriver(guid, &fallback);
  return found ? found : fallback;
}

DeviceInfo* FindDevice(DriverInfo* driver, const GUID* guid, DeviceInfo** fallback) {
  if (!driver) return nullptr;
  DeviceInfo* found = nullptr;
  for (DeviceInfo& device : driver->devices)
    if (hasGuid(guid, device.guid)) {
      found = &device;
      break;
    }
  if (fallback) {
    *fallback = nullptr;
    auto first = [&](auto&& test) -> DeviceInfo* {
      for (DeviceInfo& device : driver->devices)
        if (test(device)) return &device;
      return nullptr;
    };
    DeviceInfo* pick = first([](const DeviceInfo& d) { return d.isHardware(); });
    if (!pick) pick = first([](const DeviceInfo& d) { return d.guid == IID_IDirect3DRGBDevice; });
    if (!pick) pick = first([](const DeviceInfo& d) { return d.guid == IID_IDirect3DMMXDevice; });
    if (!pick && !driver->devices.empty()) pick = &driver->devices.front();
    *fallback = pick;
  }
  return found;
}

ModeInfo* FindMode(DriverInfo* driver, uint32_t width, uint32_t height, uint32_t bpp, ModeInfo** fallback) {
  if (!driver) return nullptr;
  ModeInfo* found = nullptr;
  ModeInfo* last640 = nullptr;
  for (ModeInfo& mode : driver->modes) {
    if (!found && mode.width() == width && mode.height() == height && mode.bitsPerPixel() == bpp) found = &mode;
    if (mode.width() == 640 && mode.height() == 480 && mode.bitsPerPixel() == 8) last640 = &mode;
  }
  if (fallback) *fallback = last640 ? last640 : (driver->modes.empty() ? nullptr : &driver->modes.front());
  return found;
}

DeviceInfo* FindDeviceForMode(DriverInfo* driver, const GUID* guid, const ModeInfo* mode, DeviceInfo** fallback) {
  if (fallback) *fallback = nullptr;
  if (!driver || !mode) return nullptr;
  for (auto it = driver->devices.rbegin(); it != driver->devices.rend(); ++it) {
    DeviceInfo& device = *it;
    if (!device.supports(*mode)) continue;
    if (guid && device.guid == *guid) return &device;
    if (!guid && device.isHardware() && fallback) return &device;
    if (fallback) *fallback = &device;
  }
  return nullptr;
}

ModeInfo* FindModeForDevice(DriverInfo* driver, uint32_t width, uint32_t height, uint32_t bpp,
                            const DeviceInfo* device, ModeInfo** fallback) {
  if (fallback) *fallback = nullptr;
  if (!driver || !device) return nullptr;
  ModeInfo* found = nullptr;
  for (ModeInfo& mode : driver->modes) {
    if (!device->supports(mode)) continue;
    if (!found && mode.width() == width && mode.height() == height && mode.bitsPerPixel() == bpp) found = &mode;
    if (fallback) *fallback = &mode;
  }
  return found;
}

namespace {

// A request with a width, height or depth of 0 names no mode: it is the desktop's.
void takeDesktopModeForNone(uint32_t& width, uint32_t& height, uint32_t& bpp) {
  if (width != 0 && height != 0 && bpp != 0) return;
  const lv::dd::ModeSize desktop = lv::dd::desktopMode();
  width = desktop.width, height = desktop.height, bpp = desktop.bitsPerPixel;
}

}  // namespace

int ChooseWindowedDefaults(DriverInfo* driver, const GUID* deviceGuid, uint32_t width, uint32_t height, uint32_t bpp,
                           ModeInfo** modeOut, DeviceInfo** deviceOut) {
  if (!driver || !modeOut || !deviceOut) return 0;
  takeDesktopModeForNone(width, height, bpp);
  ModeInfo* mode = FindMode(driver, width, height, bpp, nullptr);
  DeviceInfo* fallback = nullptr;
  DeviceInfo* device = FindDeviceForMode(driver, deviceGuid, mode, &fallback);
  if (!device) device = fallback;
  if (!mode || !device) return 0;
  *modeOut = mode, *deviceOut = device;
  return 1;
}

int ChooseFullscreenDefaults(DriverInfo* driver, const GUID* deviceGuid, uint32_t width, uint32_t height, uint32_t bpp,
                             ModeInfo** modeOut, DeviceInfo** deviceOut) {
  if (!driver || !modeOut || !deviceOut) return 0;
  DeviceInfo* deviceFallback = nullptr;
  DeviceInfo* device = FindDevice(driver, deviceGuid, &deviceFallback);
  if (!device) device = deviceFallback;
  // Full screen never switches the display's mode here: any size but the desktop's own
  // would be drawn small and stretched over the whole screen.
  takeDesktopModeForNone(width, height, bpp);
  ModeInfo* modeFallback = nullptr;
  ModeInfo* mode = FindModeForDevice(driver, width, height, bpp, device, &modeFallback);
  // A saved mode this display does not offer (saved on another screen) gives way to the
  // desktop's own before the last mode listed, which may be smaller or of fewer colours.
  if (!mode) {
    uint32_t desktopWidth = 0, desktopHeight = 0, desktopBpp = 0;
    takeDesktopModeForNone(desktopWidth, desktopHeight, desktopBpp);
    mode = FindModeForDevice(driver, desktopWidth, desktopHeight, desktopBpp, device, nullptr);
  }
  if (!mode) mode = modeFallback;
  if (!mode || !device) return 0;
  *modeOut = mode, *deviceOut = device;
  return 1;
}

int32_t ChooseDriverDefaults(const GUID* driverGuid, uint32_t width, uint32_t height, uint32_t bpp,
                             const GUID* deviceGuid, int* fullScreen, DriverInfo** driverOut, ModeInfo** modeOut,
                             DeviceInfo** deviceOut) {
  if (!driverOut || !modeOut || !deviceOut) return RenderError::InvalidParams;
  if (!IsStarted())
    if (int32_t result = Start()) return result;
  DriverInfo* driver = FindDriverOrFallback(driverGuid);
  ModeInfo* mode = nullptr;
  DeviceInfo* device = nullptr;
  if (fullScreen && *fullScreen) {
    if (!ChooseFullscreenDefaults(driver, deviceGuid, width, height, bpp, &mode, &device)) return RenderError::Generic;
  } else if (!ChooseWindowedDefaults(driver, deviceGuid, width, height, bpp, &mode, &device)) {
    if (!ChooseFullscreenDefaults(driver, deviceGuid, width, height, bpp, &mode, &device)) return RenderError::Generic;
    if (fullScreen) *fullScreen = 1;
  }
  *driverOut = driver, *modeOut = mode, *deviceOut = device;
  return 0;
}

}  // namespace DrvMgr
