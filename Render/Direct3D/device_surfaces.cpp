// Putting frames on the screen, surviving lost surfaces, reading pixels back, lending a
// device context, palettes and window changes.

#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/devicehelpers.h"
#include "Render/Direct3D/renderoptions.h"
#include "Render/Direct3D/renderstatus.h"
#include "core/trace.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/handles.h"

namespace lv::render {

namespace {

::RECT clientRectOf(HostWindow* window) {
  ::RECT r = window->clientRect();
  return r;
}

}  // namespace

bool ID3DRender::readViewRect() {
  HostWindow* view = hostWindowFromHandle(viewWindow_);
  if (!view) return false;
  clientRect_ = clientRectOf(view);
  const POINT origin = view->clientOrigin();
  viewRect_ = ::RECT{origin.x, origin.y, origin.x + clientRect_.right, origin.y + clientRect_.bottom};
  return true;
}

int32_t ID3DRender::Restore() {
  RenderStatus& status = lastStatus();
  if (!dd_) return 0;
  struct Step {
    IDirectDrawSurface4* surface;
    const char* failure;
    const char* logged;
  };
  const Step steps[] = {{primary_, "Restore Primary failed", "Primary Restored...\n"},
                        {render_, "Restore BackBuffer failed", "Render Restored...\n"},
                        {depth_, "Restore Z-Buffer failed", "Z-buffer Restored...\n"}};
  for (const Step& step : steps) {
    if (!step.surface || step.surface->IsLost() != DDERR_SURFACELOST) continue;
    if (HRESULT hr = step.surface->Restore(); FAILED(hr)) return status.fail(hr, step.failure);
    traceLog("%s", step.logged);
  }
  if (int32_t result = restoreGroups()) return status.fail(result, "Restore Textures failed");
  status.clear();
  return 0;
}

int32_t ID3DRender::restoreGroups() {
  for (auto& group : groups_)
    if (group)
      if (int32_t result = group->RestoreTextures()) return result;
  return 0;
}

int32_t ID3DRender::Blit() {
  RenderStatus& status = lastStatus();
  if (!primary_ || !render_) return status.check("Render not initialized");
  HRESULT hr;
  if (currentConfiguration().fullScreen) {
    hr = primary_->Flip(nullptr, DDFLIP_WAIT);
  } else {
    hr = primary_->Blt(&viewRect_, render_, &renderRect_, DDBLT_WAIT, nullptr);
    if (SUCCEEDED(hr) && renderSettings().externalTarget)
      if (int32_t sent = sendToExternalTarget()) return sent;
  }
  if (SUCCEEDED(hr)) {
    status.clear();
    return 0;
  }
  status.setResult(hr);
  if (hr == DDERR_SURFACEBUSY || hr == DDERR_WASSTILLDRAWING) {
    logAndClear(status, "Blit fault, just wait...");
    return 0;
  }
  if (hr == DDERR_SURFACELOST) {
    logAndClear(status, "Blit fault, trying to restore...");
    return Restore();
  }
  return hr;
}

int32_t ID3DRender::ClearRender() {
  RenderStatus& status = lastStatus();
  if (!render_) return status.check("Render not initialized");
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  // A raw pixel value, written in the surface's own format without conversion.
  fx.dwFillColor = 0x949492;
  if (HRESULT hr = render_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx); FAILED(hr))
    return status.fail(hr, "Clear Render surface failed");
  status.clear();
  return 0;
}

int32_t ID3DRender::GetZValue(POINT* point, uint32_t* value) {
  RenderStatus& status = lastStatus();
  if (!value) return 0;
  *value = 0;
  if (!point) return status.check("Invalid point");
  if (!render_) return status.check("Render not initialized");
  DDSURFACEDESC2 desc = emptyDesc();
  if (HRESULT hr = render_->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr); FAILED(hr))
    return status.fail(hr, "Lock BackBuffer failed");
  // Compared unsigned, a negative coordinate clamps to the far edge too.
  if (uint32_t(point->x) >= desc.dwWidth) point->x = int32_t(desc.dwWidth) - 1;
  if (uint32_t(point->y) >= desc.dwHeight) point->y = int32_t(desc.dwHeight) - 1;
  const uint32_t bytes = (desc.ddpfPixelFormat.dwRGBBitCount - 1) / 8 + 1;
  const uint8_t* at = static_cast<const uint8_t*>(desc.lpSurface) + size_t(point->y) * desc.lPitch + size_t(point->x) * bytes;
  const uint32_t read = pixelValue(at, bytes);
  if (HRESULT hr = render_->Unlock(nullptr); FAILED(hr)) return status.fail(hr, "Unlock BackBuffer failed");
  *value = read;
  status.clear();
  return 0;
}

int32_t ID3DRender::GetDC(HDC& dc) {
  RenderStatus& status = lastStatus();
  dc = 0;
  if (!IsValid()) return status.check("Render not initialized");
  ::HDC surfaceDC = nullptr;
  HRESULT hr = render_->GetDC(&surfaceDC);
  if (FAILED(hr) || !surfaceDC) {
    lentDC_ = nullptr;
    return FAILED(hr) ? status.fail(hr, "GetDC failed") : status.check("GetDC failed");
  }
  lentDC_ = surfaceDC;
  lentHandle_ = lvHandleCreate(surfaceDC, LV_HANDLE_DEVICE_CONTEXT);
  dc = lentHandle_;
  status.clear();
  return 0;
}

void ID3DRender::ReleaseDC() {
  if (!render_ || !lentDC_) return;
  render_->ReleaseDC(lentDC_);
  lvHandleRelease(lentHandle_, LV_HANDLE_DEVICE_CONTEXT);
  // Forgotten once released, so that releasing the surfaces does not release it again.
  lentDC_ = nullptr;
  lentHandle_ = 0;
}

int32_t ID3DRender::SetPalette(color* colours) {
  if (!colours || !palette_) return 0;
  std::array<PALETTEENTRY, 256> entries{};
  for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{colours[i].r, colours[i].g, colours[i].b, 0};
  return SetPalette(entries.data());
}

int32_t ID3DRender::SetPalette(PALETTEENTRY* entries) {
  RenderStatus& status = lastStatus();
  if (!entries || !palette_) return 0;
  releaseRenderSurfaces();
  releasePrimary();
  if (InitPrimary(entries)) return status.fail("InitPrimary failed");
  if (InitRender()) return status.fail("InitRender failed");
  status.clear();
  return 0;
}

int32_t ID3DRender::RealizePalette() {
  if (!primary_ || !palette_) return 0;
  if (HRESULT hr = palette_->SetEntries(0, 10, 246, enginePalette_.data() + 10); FAILED(hr))
    return lastStatus().fail(hr, "RealizePalette failed");
  lastStatus().clear();
  return 0;
}

int32_t ID3DRender::FlipToGDI(int on) {
  RenderStatus& status = lastStatus();
  if (on) {
    // Turning to the desktop surface needs the DirectDraw object; turning back only puts
    // the engine's palette back, when there is one.
    if (!dd_) return status.check("Render not initialized");
    if (palette_) {
      palette_->GetEntries(0, 0, 256, enginePalette_.data());
      palette_->SetEntries(0, 0, 256, systemPalette_.data());
    }
    if (HRESULT hr = dd_->FlipToGDISurface(); FAILED(hr)) return status.fail(hr, "Flip to GDI failed");
  } else if (palette_) {
    if (HRESULT hr = palette_->SetEntries(0, 0, 256, enginePalette_.data()); FAILED(hr))
      return status.fail(hr, "Set Palette entries failed");
  }
  status.clear();
  return 0;
}

int32_t ID3DRender::OnMove() {
  if (currentConfiguration().fullScreen) return 0;
  if (HostWindow* view = hostWindowFromHandle(viewWindow_)) {
    const POINT origin = view->clientOrigin();
    const LONG width = viewRect_.right - viewRect_.left, height = viewRect_.bottom - viewRect_.top;
    viewRect_ = ::RECT{origin.x, origin.y, origin.x + width, origin.y + height};
  }
  return 0;
}

int32_t ID3DRender::OnResize() {
  RenderStatus& status = lastStatus();
  if (currentConfiguration().fullScreen) return 0;
  HostWindow* view = hostWindowFromHandle(viewWindow_);
  if (!view || !dd_) return status.check("Render not initialized");
  const ::RECT client = view->clientRect();
  const LONG width = client.right - client.left, height = client.bottom - client.top;
  const LONG renderWidth = renderRect_.right, renderHeight = renderRect_.bottom;
  if (width > renderWidth || height > renderHeight || width < renderWidth / 2 || height < renderHeight / 2) {
    traceLog("Buffers resing...\n");
    readViewRect();
    releaseRenderSurfaces();
    keepTextures_ = true;
    const int32_t result = InitRender();
    keepTextures_ = false;
    if (result) return status.fail("Can't reInit Render");
    status.clear();
    return 0;
  }
  traceLog("Viewport resing...\n");
  // The surfaces keep their size and go to the screen one to one, so the view rectangle
  // keeps it too (the clipper cuts what the smaller window does not show); only the
  // viewports follow the new client area.
  clientRect_ = client;
  if (int32_t result = reloadGroupViewports("Update Viewports failed")) return result;
  status.clear();
  return 0;
}

int32_t ID3DRender::reloadGroupViewports(const char* message) {
  for (auto& group : groups_)
    if (group)
      if (int32_t result = group->RebuildViewports()) return lastStatus().fail(result, message);
  return 0;
}

namespace {

int32_t modeInfoOf(const Selection& selection, uint32_t& width, uint32_t& height, uint32_t& bpp) {
  RenderStatus& status = lastStatus();
  if (!selection.complete()) return status.check("Invalid Mode Info");
  uint32_t refresh = 0;
  if (HRESULT hr = selection.mode->info(width, height, bpp, refresh); FAILED(hr))
    return status.fail(hr, "GetModeInfo failed");
  status.clear();
  return 0;
}

}  // namespace

int32_t ID3DRender::GetModeInfo(uint32_t& width, uint32_t& height, uint32_t& bpp) {
  return modeInfoOf(currentConfiguration(), width, height, bpp);
}

int32_t ID3DRender::GetFullModeInfo(uint32_t& width, uint32_t& height, uint32_t& bpp) {
  return modeInfoOf(fullScreen_, width, height, bpp);
}

}  // namespace lv::render
