// Switching between windowed and full screen and to another driver, device or mode. A
// change that fails brings the previous configuration back and reports the failure.
#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/renderoptions.h"
#include "Render/Direct3D/renderstatus.h"
#include "core/trace.h"
#include "platform/ddraw/hostwindow.h"

namespace lv::render {

void ID3DRender::storeSelection() {
  (currentConfiguration().fullScreen ? fullScreen_ : windowed_) = currentConfiguration();
}

// Runs the remembered configuration again after a failed change. The change's failure
// is what the caller reports; the text of this step joins it only when it fails too.
int32_t ID3DRender::reinitialiseRemembered(const Selection& remembered) {
  RenderStatus failure = lastStatus();
  releaseAll();
  currentConfiguration() = remembered;
  readViewRect();
  if (initEverything(nullptr)) {
    failure.text = failure.text + lastStatus().text;
    // Nothing half built stays behind to be drawn on, as after a failed Create.
    releaseAll();
  }
  lastStatus().copyFrom(failure);
  return failure.code ? failure.code : RenderError::Generic;
}

int32_t ID3DRender::FlipToFullscreen(int on) {
  if ((on != 0) == (currentConfiguration().fullScreen != 0)) return 0;
  const Selection& target = on ? fullScreen_ : windowed_;
  return ChangeDriver(target.driver ? (target.driver->isPrimary() ? nullptr : &target.driver->guid) : nullptr,
                      target.device, target.mode, on ? 1 : 0);
}

int32_t ID3DRender::ChangeDriver(const GUID* driverGuid, DrvMgr::DeviceInfo* device, DrvMgr::ModeInfo* mode,
                                 int fullScreen) {
  RenderStatus& status = lastStatus();
  DrvMgr::DriverInfo* driver = DrvMgr::FindDriver(driverGuid, nullptr);
  if (!driver) return status.check("Invalid Driver GUID");
  uint32_t width = 640, height = 480, bpp = 16, refresh = 0;
  if (mode) mode->info(width, height, bpp, refresh);
  const GUID* deviceGuid = device ? &device->guid
                           : currentConfiguration().device ? &currentConfiguration().device->guid
                                                           : nullptr;
  DrvMgr::ModeInfo* foundMode = nullptr;
  DrvMgr::DeviceInfo* foundDevice = nullptr;
  if (!fullScreen) {
    if (!DrvMgr::ChooseWindowedDefaults(driver, deviceGuid, 0, 0, 0, &foundMode, &foundDevice)) {
      traceLog("Couldn't find a valid Desktop mode and/or device\n");
      fullScreen = 1;
    }
  }
  if (fullScreen && !DrvMgr::ChooseFullscreenDefaults(driver, deviceGuid, width, height, bpp, &foundMode, &foundDevice))
    return status.check("Couldn't find a valid Fullscreen mode and/or device");

  const Selection remembered = currentConfiguration();
  // Without interfaces (a set-up that failed) the driver's objects are made as for a new
  // driver.
  const bool sameDriver = remembered.driver == driver && dd_ && d3d_;
  const bool sameMode = remembered.mode && remembered.mode->sameAs(*foundMode);
  // The surfaces and the primary go; the cooperative level and the display mode are set
  // for the new configuration below.
  releaseRenderSurfaces();
  releasePrimary();
  if (!sameDriver) releaseInterfaces();

  currentConfiguration() = Selection{driver, foundDevice, foundMode, fullScreen};
  keepTextures_ = sameDriver && sameMode;
  readViewRect();
  int32_t result = 0;
  if (!sameDriver && InitInterfaces()) result = status.fail("InitInterfaces failed");
  if (!result && setCooperativeAndMode()) result = status.fail("SetDisplayMode failed");
  if (!result && InitPrimary(nullptr)) result = status.fail("InitPrimary failed");
  if (!result && InitRender()) result = status.fail("InitRender failed");
  keepTextures_ = false;
  if (result) {
    status.fail("Can't Init Render engine with new Driver");
    traceLog("%s\n", status.text.c_str());
    return reinitialiseRemembered(remembered);
  }
  storeSelection();
  status.clear();
  return 0;
}

int32_t ID3DRender::ChangeDevice(const GUID* deviceGuid, DrvMgr::ModeInfo* mode, int fullScreen) {
  RenderStatus& status = lastStatus();
  if (!deviceGuid) return status.check("Invalid D3D GUID");
  if (!dd_ || !d3d_) return status.check("Render not initialized");
  Selection& current = currentConfiguration();
  DrvMgr::DeviceInfo* device = DrvMgr::FindDevice(current.driver, deviceGuid, nullptr);
  if (!device) return status.check("Requested Device not found");
  DrvMgr::ModeInfo* target = mode ? mode : current.mode;
  if (!target) return status.check("No compatible mode found");
  if (!device->supports(*target)) {
    target = DrvMgr::FindModeForDevice(current.driver, target->width(), target->height(), target->bitsPerPixel(),
                                       device, nullptr);
    if (!target) return status.check("No compatible mode found");
  }
  const Selection remembered = current;
  const bool onlySurfaces = target == remembered.mode && fullScreen == remembered.fullScreen;
  const bool wasHardware = remembered.device && remembered.device->isHardware();
  releaseRenderSurfaces();
  if (!onlySurfaces) releasePrimary();
  current = Selection{current.driver, device, target, fullScreen};
  if (wasHardware && !device->isHardware()) ForceSoftwareTextureSettings();
  int32_t result = 0;
  if (onlySurfaces) {
    keepTextures_ = wasHardware == device->isHardware();
  } else {
    readViewRect();
    if (setCooperativeAndMode()) result = status.fail("Can't Set Display mode with new Device");
    else if (InitPrimary(nullptr)) result = status.fail("Can't InitPrimary with new Device");
  }
  if (!result && InitRender()) result = status.fail("Can't InitRender new Device");
  keepTextures_ = false;
  if (result) return reinitialiseRemembered(remembered);
  storeSelection();
  status.clear();
  return 0;
}

int32_t ID3DRender::ChangeMode(uint32_t width, uint32_t height, uint32_t bpp, int fullScreen) {
  RenderStatus& status = lastStatus();
  if (!dd_ || !d3d_) return status.check("Render not initialized");
  Selection& current = currentConfiguration();
  DrvMgr::ModeInfo* mode = DrvMgr::FindMode(current.driver, width, height, bpp, nullptr);
  if (!mode) return status.check("Invalid Mode parameters");
  DrvMgr::DeviceInfo* device = current.device;
  if (!device || !device->supports(*mode)) {
    DrvMgr::DeviceInfo* fallback = nullptr;
    device = DrvMgr::FindDeviceForMode(current.driver, nullptr, mode, &fallback);
    if (!device) device = fallback;
    if (!device) return status.check("No D3D device is compatible with this new mode");
  }
  const Selection remembered = current;
  releaseRenderSurfaces();
  releasePrimary();
  current = Selection{current.driver, device, mode, fullScreen};
  readViewRect();
  int32_t result = 0;
  if (setCooperativeAndMode()) result = status.fail("Can't init ScreenMode");
  else if (InitPrimary(nullptr)) result = status.fail("Can't init Primary");
  else if (InitRender()) result = status.fail("Can't init Render");
  if (result) return reinitialiseRemembered(remembered);
  storeSelection();
  status.clear();
  return 0;
}

}  // namespace lv::render
