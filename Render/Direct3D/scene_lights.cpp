// A group's lights as Direct3D lights; they live in the current viewport.
#include <cfloat>
#include <cmath>

#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/devicehelpers.h"
#include "Render/Direct3D/renderstatus.h"
#include "Render/Direct3D/scenelight.h"
#include "Render/Direct3D/scenestuff.h"
#include "core/trace.h"

namespace lv::render {

D3DLIGHT2 lightFromRecord(const light& r) {
  D3DLIGHT2 l{};
  l.dwSize = sizeof l;
  const uint16_t target = r.targetNode();
  l.dltType = (target != 0 && target != kNone) ? D3DLIGHT_SPOT : D3DLIGHT_POINT;
  const color c = r.colour();
  const float k = r.multiplier();
  l.dcvColor = D3DCOLORVALUE{k * c.r / 255.0f, k * c.g / 255.0f, k * c.b / 255.0f, 0.0f};
  const CVector p = r.position(), t = r.target();
  l.dvPosition = D3DVECTOR{p.x, p.y, p.z};
  l.dvDirection = D3DVECTOR{t.x - p.x, t.y - p.y, t.z - p.z};
  D3DVECTOR& d = l.dvDirection;
  if (std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) < 0.001f) {
    if (l.dltType == D3DLIGHT_SPOT) traceLog("Zero-direction light[%s] fixed !?!\n", r.name().c_str());
    d.y = 1.0f;
    l.dltType = D3DLIGHT_POINT;
  }
  constexpr float kDegree = float(M_PI / 180.0);
  l.dvTheta = r.hotspot() * kDegree;
  l.dvPhi = r.falloff() * kDegree;
  if (l.dltType == D3DLIGHT_SPOT && r.falloff() > 180.0f) {
    // A cone wider than a half space becomes a narrow spot set back behind the light.
    const float back = r.falloff() / (10.0f * kDegree);
    l.dvPosition.x -= back * d.x, l.dvPosition.y -= back * d.y, l.dvPosition.z -= back * d.z;
    l.dvPhi = 10.0f * kDegree;
    l.dvTheta = l.dvPhi * r.hotspot() / r.falloff();
  }
  const bool ranged = (r.flags() & kLightRangeUsed) != 0;
  l.dvRange = ranged ? r.rangeEnd() : std::sqrt(FLT_MAX);
  if (ranged && r.rangeEnd() > r.rangeStart()) {
    l.dvAttenuation0 = 0.0f;
    l.dvAttenuation1 = r.rangeEnd() / (r.rangeEnd() - r.rangeStart());
  } else {
    l.dvAttenuation0 = 1.0f;
    l.dvAttenuation1 = 0.0f;
  }
  l.dvAttenuation2 = 0.0f;
  l.dvFalloff = 1.0f;
  l.dwFlags = (r.flags() & kLightOn) ? DWORD{D3DLIGHT_ACTIVE} : DWORD{0};
  return l;
}

int32_t CSceneStuff::InitLights(const light* records, unsigned short count) {
  RenderStatus& status = groupStatus();
  return LV_RENDER_ALLOCATING(status, [&]() -> int32_t {
    FiniLights();
    if (count == 0) return 0;
    if (!records) return status.own(RenderError::InvalidParams, "Invalid light records");
    IDirect3D3* d3d = engine().direct3d();
    if (!d3d) return status.own(RenderError::NotInitialized, "Render not initialized");
    lights_.assign(count, nullptr);
    for (unsigned short i = 0; i < count; ++i) {
      if (HRESULT hr = d3d->CreateLight(&lights_[i], nullptr); FAILED(hr)) {
        lights_[i] = nullptr;
        return status.fail(hr, "Light creation failed");
      }
      if (int32_t r = UpdateLight(&records[i], i)) return r;
    }
    if (currentViewport_ >= 0) attachLights(size_t(currentViewport_));
    status.clear();
    return 0;
  });
}

int32_t CSceneStuff::UpdateLight(const light* record, unsigned short index) {
  RenderStatus& status = groupStatus();
  if (index >= lights_.size() || !lights_[index]) return status.check("Invalid Light Index");
  if (!record) return status.own(RenderError::InvalidParams, "Invalid light records");
  D3DLIGHT2 data = lightFromRecord(*record);
  if (HRESULT hr = lights_[index]->SetLight(reinterpret_cast<LPD3DLIGHT>(&data)); FAILED(hr))
    return status.setResult(hr);
  status.clear();
  return 0;
}

int32_t CSceneStuff::attachLights(size_t viewport) {
  RenderStatus& status = groupStatus();
  if (viewport >= viewports_.size() || !viewports_[viewport]) return status.check("No Viewports inited");
  detachLights(viewport);
  for (IDirect3DLight* l : lights_)
    if (l) {
      if (HRESULT hr = viewports_[viewport]->AddLight(l); FAILED(hr)) {
        status.setResult(hr);
        logAndClear(status, "AddLight failed");
      }
    }
  return 0;
}

void CSceneStuff::detachLights(size_t viewport) {
  if (viewport >= viewports_.size() || !viewports_[viewport]) return;
  IDirect3DViewport3* v = viewports_[viewport];
  for (;;) {
    IDirect3DLight* first = nullptr;
    if (FAILED(v->NextLight(nullptr, &first, D3DNEXT_HEAD)) || !first) return;
    HRESULT hr = v->DeleteLight(first);
    first->Release();
    if (FAILED(hr)) {
      RenderStatus& status = groupStatus();
      status.setResult(hr);
      logAndClear(status, "DeleteLight failed");
      return;
    }
  }
}

void CSceneStuff::FiniLights() {
  if (currentViewport_ >= 0) detachLights(size_t(currentViewport_));
  for (IDirect3DLight*& l : lights_) releaseInto(l);
  lights_.clear();
}

}  // namespace lv::render
