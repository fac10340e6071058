// A group's viewports: rectangles in fractions of the drawing area, at most 16.
#include <algorithm>

#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/devicehelpers.h"
#include "Render/Direct3D/renderstatus.h"
#include "Render/Direct3D/scenestuff.h"

namespace lv::render {

int32_t CSceneStuff::InitViewports(const CFRect* rects, unsigned short count) {
  RenderStatus& status = groupStatus();
  return LV_RENDER_ALLOCATING(status, [&]() -> int32_t {
    FiniViewports();
    if (count == 0) return 0;
    if (!rects || count > kMaxViewports) return status.own(RenderError::InvalidParams, "Invalid viewports");
    IDirect3D3* d3d = engine().direct3d();
    IDirect3DDevice3* device = engine().device();
    if (!d3d || !device) return status.own(RenderError::NotInitialized, "Render not initialized");
    for (unsigned short i = 0; i < count; ++i) {
      rects_[i] = rects[i];
      IDirect3DViewport3* viewport = nullptr;
      if (HRESULT hr = d3d->CreateViewport(&viewport, nullptr); FAILED(hr)) return status.fail(hr, "Viewport creation failed");
      if (HRESULT hr = device->AddViewport(viewport); FAILED(hr)) {
        viewport->Release();
        return status.fail(hr, "Viewport adding failed");
      }
      viewports_.push_back(viewport);
      if (int32_t r = UpdateViewport(&rects[i], i)) return r;
    }
    status.clear();
    return 0;
  });
}

int32_t CSceneStuff::UpdateViewport(const CFRect* rect, unsigned short index) {
  RenderStatus& status = groupStatus();
  if (!engine().device() || viewports_.empty()) return LV_RENDER_NOT_INITIALIZED(status);
  if (index >= viewports_.size()) return status.check("Invalid Viewport Index");
  if (!rect) return status.own(RenderError::InvalidParams, "Invalid viewports");
  rects_[index] = *rect;
  const ::RECT area = engine().viewportArea();
  const float W = float(area.right - area.left), H = float(area.bottom - area.top);
  D3DVIEWPORT2 v{};
  v.dwSize = sizeof v;
  v.dwX = DWORD(W * rect->left + float(area.left));
  v.dwY = DWORD(H * rect->top + float(area.top));
  // One pixel at least, so the clip volume's h / w always exists.
  v.dwWidth = std::max<DWORD>(1, DWORD(W * (rect->right - rect->left)));
  v.dwHeight = std::max<DWORD>(1, DWORD(H * (rect->bottom - rect->top)));
  const float aspect = float(v.dwHeight) / float(v.dwWidth);
  v.dvClipX = -1.0f;
  v.dvClipWidth = 2.0f;
  v.dvClipY = aspect;
  v.dvClipHeight = 2.0f * aspect;
  v.dvMinZ = 0.0f;
  v.dvMaxZ = 1.0f;
  if (HRESULT hr = viewports_[index]->SetViewport2(&v); FAILED(hr)) return status.setResult(hr);
  status.clear();
  return 0;
}

int32_t CSceneStuff::SetCurrentViewport(unsigned short index) {
  RenderStatus& status = groupStatus();
  if (index >= viewports_.size()) return status.check("No viewports inited");
  if (currentViewport_ != int32_t(index)) {
    if (currentViewport_ >= 0) detachLights(size_t(currentViewport_));
    currentViewport_ = index;
    attachLights(index);
  }
  IDirect3DDevice3* device = engine().device();
  if (!device) return status.own(RenderError::NotInitialized, "Render not initialized");
  if (HRESULT hr = device->SetCurrentViewport(viewports_[index]); FAILED(hr)) return status.setResult(hr);
  status.clear();
  return 0;
}

void CSceneStuff::FiniViewports() {
  IDirect3DDevice3* device = engine().device();
  for (size_t i = 0; i < viewports_.size(); ++i) {
    detachLights(i);
    if (device && viewports_[i]) device->DeleteViewport(viewports_[i]);
    releaseInto(viewports_[i]);
  }
  viewports_.clear();
  currentViewport_ = -1;
}

int32_t CSceneStuff::RebuildViewports() {
  // InitViewports lets the old viewports go first, their lights detached and each taken
  // off the device (a device that replaced theirs never had them). A group without
  // viewports gets one over the whole area, whatever rectangles it had before.
  std::array<CFRect, kMaxViewports> rects = rects_;
  size_t count = viewports_.size();
  if (count == 0) {
    rects[0] = CFRect{0, 0, 1, 1};
    count = 1;
  }
  if (int32_t r = InitViewports(rects.data(), uint16_t(count))) return r;
  if (background_ >= 0) return SetBackground(uint16_t(background_));
  return 0;
}

}  // namespace lv::render
