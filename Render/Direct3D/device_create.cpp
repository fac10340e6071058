// Setting the device up on the host's windows and tearing it down again.
#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/devicehelpers.h"
#include "Render/Direct3D/enginenotice.h"
#include "Render/Direct3D/forwardtarget.h"
#include "Render/Direct3D/renderoptions.h"
#include "Render/Direct3D/renderstatus.h"
#include "Render/Direct3D/textureformat.h"
#include "core/trace.h"
#include "platform/ddraw/hostwindow.h"

namespace lv::render {

namespace {

struct DepthChoice {
  DDPIXELFORMAT format{};
  bool found = false;
};

HRESULT depthFormatFound(LPDDPIXELFORMAT format, LPVOID context) {
  auto* choice = static_cast<DepthChoice*>(context);
  if (format->dwFlags != DDPF_ZBUFFER) return D3DENUMRET_OK;
  choice->format = *format;
  choice->found = true;
  traceLog("EnumZBufferFormats %d\n", static_cast<int>(format->dwZBufferBitDepth));
  // A 24- or 32-bit format is the best there is; otherwise the last one listed serves.
  return format->dwZBufferBitDepth == 24 || format->dwZBufferBitDepth == 32 ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
}

}  // namespace

Selection& currentConfiguration() {
  static Selection current;
  return current;
}

ID3DRender::~ID3DRender() = default;

bool ID3DRender::isHardwareDevice() const {
  const DrvMgr::DeviceInfo* device = currentConfiguration().device;
  return device && device->isHardware();
}

int32_t ID3DRender::Create(HWND mainWindow, HWND viewWindow, int fullScreen, uint32_t width, uint32_t height,
                           uint32_t bitsPerPixel) {
  RenderStatus& status = lastStatus();
  if (!hostWindowFromHandle(mainWindow)) return status.check("Invalid MainWindow handle");
  if (!hostWindowFromHandle(viewWindow)) return status.check("Invalid ViewWindow handle");

  // DirectX 6 is there when the default driver answers for IDirectDraw4.
  IDirectDraw* probe = nullptr;
  if (HRESULT hr = DirectDrawCreate(nullptr, &probe, nullptr); FAILED(hr)) return status.setResult(hr);
  IDirectDraw4* probe4 = nullptr;
  HRESULT asked = probe->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&probe4));
  releaseInto(probe4);
  releaseInto(probe);
  if (FAILED(asked)) return status.setResult(RenderError::OldDirectX);

  if (int32_t result = DrvMgr::Start(); result != 0)
    return status.fail(result, "Initialization of Drivers Manager failed");

  mainWindow_ = mainWindow;
  viewWindow_ = viewWindow;
  int windowedFlag = 0;
  if (int32_t result = DrvMgr::ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &windowedFlag, &windowed_.driver,
                                                    &windowed_.mode, &windowed_.device))
    return status.fail(result, "ChooseDriverDefaults for Windowed mode failed");
  windowed_.fullScreen = windowedFlag;
  int fullFlag = 1;
  if (int32_t result = DrvMgr::ChooseDriverDefaults(nullptr, width, height, bitsPerPixel, nullptr, &fullFlag,
                                                    &fullScreen_.driver, &fullScreen_.mode, &fullScreen_.device))
    return status.fail(result, "ChooseDriverDefaults for Fullscreen mode failed");
  fullScreen_.fullScreen = 1;

  currentConfiguration() = fullScreen ? fullScreen_ : windowed_;
  if (!currentConfiguration().complete()) return status.check("Invalid DDraw Info");

  readViewRect();
  if (int32_t result = initEverything(nullptr)) {
    releaseAll();
    return result;
  }
  status.clear();
  return 0;
}

int32_t ID3DRender::initEverything(PALETTEENTRY* palette) {
  RenderStatus& status = lastStatus();
  if (InitInterfaces()) return status.fail("InitInterfaces failed");
  if (setCooperativeAndMode()) return status.fail("SetDisplayMode failed");
  if (InitPrimary(palette)) return status.fail("InitPrimary failed");
  if (!isHardwareDevice()) ForceSoftwareTextureSettings();
  if (InitRender()) return status.fail("InitRender failed");
  return 0;
}

int32_t ID3DRender::InitInterfaces() {
  RenderStatus& status = lastStatus();
  releaseInterfaces();
  IDirectDraw* first = nullptr;
  if (HRESULT hr = DirectDrawCreate(currentConfiguration().driver->createGuid(), &first, nullptr); FAILED(hr))
    return status.fail(hr, "DirectDraw creation failed");
  HRESULT hr = first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd_));
  releaseInto(first);
  if (FAILED(hr) || !dd_) {
    dd_ = nullptr;
    showMessageBox("This Application requires DirectX 6.0 or later", "Error", kBoxOk, mainWindow_);
    // Without IDirectDraw4 there is nothing to ask for IDirect3D3.
    return status.setResult(RenderError::OldDirectX);
  }
  if (HRESULT d3dResult = dd_->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d_)); FAILED(d3dResult)) {
    d3d_ = nullptr;
    return status.fail(d3dResult, "Can't create Direct3D Interface");
  }
  return 0;
}

int32_t ID3DRender::setCooperativeAndMode() {
  RenderStatus& status = lastStatus();
  Selection& current = currentConfiguration();
  const DWORD level = current.fullScreen ? DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_FPUSETUP
                                         : DDSCL_NORMAL | DDSCL_FPUSETUP;
  if (HRESULT hr = dd_->SetCooperativeLevel(mainWindow_, level); FAILED(hr))
    return status.fail(hr, "SetCooperativeLevel failed");
  if (!current.fullScreen) return 0;
  if (trySetDisplayMode() == 0) return 0;

  const uint32_t w = current.mode->width(), h = current.mode->height(), bpp = current.mode->bitsPerPixel();
  // The refusal that stands when no fallback mode is there to try.
  int32_t refused = status.code;
  if (!(w == 640 && h == 480)) {
    traceLog("SetDisplayMode failed (%dx%dx%d), trying (640x480x%d) in fullscreen\n", int(w), int(h), int(bpp),
             int(bpp));
    traceLog("%s", status.text.c_str());
    status.clear();
    if (DrvMgr::ModeInfo* mode = DrvMgr::FindModeForDevice(current.driver, 640, 480, bpp, current.device, nullptr)) {
      current.mode = mode;
      if (trySetDisplayMode() == 0) return 0;
      refused = status.code;
    }
  }
  if (bpp != 16) {
    traceLog("SetDisplayMode failed (640x480x%d), trying (640x480x16)\n", int(bpp));
    traceLog("%s", status.text.c_str());
    status.clear();
    DrvMgr::ModeInfo* mode = DrvMgr::FindModeForDevice(current.driver, 640, 480, 16, current.device, nullptr);
    if (!mode) return status.setResult(RenderError::NotFound);
    current.mode = mode;
    return trySetDisplayMode();
  }
  return status.code ? status.code : status.setResult(refused);
}

int32_t ID3DRender::trySetDisplayMode() {
  const DrvMgr::ModeInfo& mode = *currentConfiguration().mode;
  const DWORD flags = mode.width() == 320 && mode.height() == 200 && mode.bitsPerPixel() == 8 ? DWORD{DDSDM_STANDARDVGAMODE} : 0u;
  HRESULT hr = dd_->SetDisplayMode(mode.width(), mode.height(), mode.bitsPerPixel(), 0, flags);
  traceLog("Mode after setDisplay = %d\n", currentConfiguration().fullScreen);
  return FAILED(hr) ? lastStatus().setResult(hr) : 0;
}

int32_t ID3DRender::InitPrimary(PALETTEENTRY* palette) {
  RenderStatus& status = lastStatus();
  DDSURFACEDESC2 desc = emptyDesc();
  if (currentConfiguration().fullScreen) {
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
                          (isHardwareDevice() ? DWORD{DDSCAPS_VIDEOMEMORY} : 0u);
  } else {
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  }
  if (HRESULT hr = dd_->CreateSurface(&desc, &primary_, nullptr); FAILED(hr)) {
    primary_ = nullptr;
    return status.fail(hr, "Create Primary Surface failed");
  }
  if (!currentConfiguration().fullScreen) {
    if (HRESULT hr = dd_->CreateClipper(0, &clipper_, nullptr); FAILED(hr)) {
      clipper_ = nullptr;
      return status.fail(hr, "Create Clipper failed");
    }
    if (HRESULT hr = clipper_->SetHWnd(0, viewWindow_); FAILED(hr))
      return status.fail(hr, "Clipper assigning to View Window failed");
    if (HRESULT hr = primary_->SetClipper(clipper_); FAILED(hr))
      return status.fail(hr, "Clipper Attaching to Primary failed");
  }
  return buildPalette(palette);
}

int32_t ID3DRender::buildPalette(PALETTEENTRY* palette) {
  RenderStatus& status = lastStatus();
  DDSURFACEDESC2 desc = emptyDesc();
  if (HRESULT hr = primary_->GetSurfaceDesc(&desc); FAILED(hr)) return status.fail(hr, "Get Primary Caps failed");
  const DWORD flags = desc.ddpfPixelFormat.dwFlags;
  if (!(flags & (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXED8))) return 0;
  if (!(flags & DDPF_PALETTEINDEXED8)) return status.check("Unsupported Palette type");
  // The screen's own palette: a memory display has the grey ramp of an identity palette.
  for (int i = 0; i < 256; ++i) systemPalette_[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
  enginePalette_ = systemPalette_;
  if (palette)
    for (int i = 10; i < 246; ++i) enginePalette_[i] = palette[i];
  for (int i = 0; i < 256; ++i) enginePalette_[i].peFlags = (i < 10 || i >= 246) ? 0x40 : 0x41;
  if (HRESULT hr = dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256, enginePalette_.data(),
                                      &palette_, nullptr);
      FAILED(hr)) {
    palette_ = nullptr;
    return status.fail(hr, "CreatePalette failed");
  }
  if (HRESULT hr = primary_->SetPalette(palette_); FAILED(hr)) return status.fail(hr, "SetPalette failed");
  return 0;
}

int32_t ID3DRender::InitRender() {
  RenderStatus& status = lastStatus();
  const Selection& current = currentConfiguration();
  const uint32_t width = current.fullScreen ? current.mode->width() : uint32_t(viewRect_.right - viewRect_.left);
  const uint32_t height = current.fullScreen ? current.mode->height() : uint32_t(viewRect_.bottom - viewRect_.top);
  renderRect_ = ::RECT{0, 0, LONG(width), LONG(height)};

  if (int32_t result = createRenderSurface(width, height)) return result;
  if (palette_)
    if (HRESULT hr = render_->SetPalette(palette_); FAILED(hr))
      return status.fail(hr, "SetPalette to Render Surface failed");
  createDepthSurface(width, height);

  if (HRESULT hr = d3d_->CreateDevice(current.device->guid, render_, &device_, nullptr); FAILED(hr)) {
    device_ = nullptr;
    return status.fail(hr, "D3D Device creation failed");
  }
  if (int32_t result = chooseTextureFormat()) return result;
  for (auto& group : groups_) {
    if (!group) continue;
    if (int32_t result = group->RebuildViewports()) return status.fail(result, "Viewports Reloading failed");
    if (int32_t result = group->ReloadMaterials(keepTextures_)) return status.fail(result, "Materials Reloading failed");
  }
  return applyOptions();
}

// The new device's texture formats; textures that are kept stay in the format they
// were made in when the device still offers it, else the default format applies.
int32_t ID3DRender::chooseTextureFormat() {
  RenderStatus& status = lastStatus();
  const std::vector<TextureFormat>& table = textureFormats();
  const int32_t current = currentTextureFormat();
  const bool chosen = current >= 0 && size_t(current) < table.size();
  const DDPIXELFORMAT kept = chosen ? table[size_t(current)].format : DDPIXELFORMAT{};
  if (int32_t result = EnumTextureFormats(device_)) {
    status.copyFrom(textureStatus());
    return status.fail("Enum Texture Formats failed");
  }
  if (keepTextures_ && chosen) {
    const int32_t result = SelectTextureFormat(kept);
    if (result == RenderError::NotFound) {
      keepTextures_ = false;
      currentTextureFormat() = -1;
    } else if (result) {
      return status.fail(result, "Set Texture Format failed");
    }
    return 0;
  }
  traceLog("!!! isTexLocked %d\n", keepTextures_ ? 1 : 0);
  currentTextureFormat() = -1;
  return 0;
}

int32_t ID3DRender::createRenderSurface(uint32_t width, uint32_t height) {
  RenderStatus& status = lastStatus();
  if (currentConfiguration().fullScreen) {
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    if (HRESULT hr = primary_->GetAttachedSurface(&caps, &render_); FAILED(hr)) {
      render_ = nullptr;
      return status.fail(hr, "Get back buffer failed");
    }
    return 0;
  }
  DDSURFACEDESC2 desc = emptyDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = width;
  desc.dwHeight = height;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE |
                        (isHardwareDevice() ? DWORD{DDSCAPS_VIDEOMEMORY} : DWORD{DDSCAPS_SYSTEMMEMORY});
  HRESULT hr = dd_->CreateSurface(&desc, &render_, nullptr);
  if (SUCCEEDED(hr)) return 0;
  render_ = nullptr;
  if (hr == E_OUTOFMEMORY || hr == DDERR_OUTOFVIDEOMEMORY)
    return status.fail(hr,
                       "There was not enough video memory to create the rendering surface.\nTo run this program in a "
                       "window of this size, please adjust your display settings for a smaller desktop area or a "
                       "lower palette size and restart the program");
  return status.fail(hr, "CreateSurface for Render buffer failed");
}

void ID3DRender::createDepthSurface(uint32_t width, uint32_t height) {
  const DrvMgr::DeviceInfo& device = *currentConfiguration().device;
  if (!device.ownDescription().dwDeviceZBufferBitDepth) {
    traceLog("Device doesn't support Z-buffer\n");
    return;
  }
  DepthChoice choice;
  d3d_->EnumZBufferFormats(device.guid, depthFormatFound, &choice);
  if (!choice.found) {
    traceLog("Device doesn't support requested Z-buffer format\n");
    return;
  }
  traceLog("InitRender ZBufferBitDepth=%d\n", static_cast<int>(choice.format.dwZBufferBitDepth));
  DDSURFACEDESC2 desc = emptyDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = width;
  desc.dwHeight = height;
  desc.ddpfPixelFormat = choice.format;
  desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (isHardwareDevice() ? DWORD{DDSCAPS_VIDEOMEMORY} : DWORD{DDSCAPS_SYSTEMMEMORY});
  if (FAILED(dd_->CreateSurface(&desc, &depth_, nullptr))) {
    depth_ = nullptr;
    traceLog("Z-Buffer creation failed. We may be able to continue without a Z-buffer\n");
    return;
  }
  if (FAILED(render_->AddAttachedSurface(depth_))) {
    traceLog("Z-Surface attaching failed. We may be able to continue without a Z-buffer\n");
    releaseInto(depth_);
  }
}

void ID3DRender::releaseRenderSurfaces() {
  ReleaseDC();
  releaseInto(device_);
  if (depth_ && render_) render_->DeleteAttachedSurface(0, depth_);
  releaseInto(depth_);
  releaseInto(render_);
}

void ID3DRender::releasePrimary() {
  releaseInto(palette_);
  releaseInto(clipper_);
  releaseInto(primary_);
}

void ID3DRender::releaseInterfaces() {
  releaseInto(d3d_);
  releaseInto(dd_);
}

void ID3DRender::releaseAll() {
  releaseRenderSurfaces();
  releasePrimary();
  if (dd_ && currentConfiguration().fullScreen) {
    dd_->SetCooperativeLevel(mainWindow_, DDSCL_NORMAL);
    dd_->RestoreDisplayMode();
  }
  releaseInterfaces();
}

void ID3DRender::Destroy() {
  for (size_t group = 0; group < groups_.size(); ++group) FiniGroup(static_cast<int>(group));
  groups_.clear();
  releaseAll();
  DrvMgr::Stop();
  CloseExternalTarget();
  currentConfiguration() = Selection{};
  windowed_ = fullScreen_ = Selection{};
  lastStatus().clear();
  materialStatus().clear();
  textureStatus().clear();
}

}  // namespace lv::render
