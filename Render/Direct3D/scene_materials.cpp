// A group's materials: one material object per scene material plus the default (255),
// the background, and the device states a material needs when it is made current.
#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/renderoptions.h"
#include "Render/Direct3D/renderstatus.h"
#include "Render/Direct3D/scenestuff.h"
#include "Render/Direct3D/textureformat.h"
#include "core/trace.h"
#include "scene/dsktbl.h"

namespace lv::render {

CRenderMaterial* CSceneStuff::material(unsigned short index) const {
  if (index == kDefaultMaterial) return defaultMaterial_.get();
  return index < materials_.size() ? materials_[index].get() : nullptr;
}

int32_t CSceneStuff::createMaterial(std::unique_ptr<CRenderMaterial>& slot, unsigned short index, CMtl* record) {
  RenderStatus& status = groupStatus();
  auto made = std::make_unique<CRenderMaterial>();
  IDirect3DDevice3* device = engine().device();
  if (made->Init(engine().direct3d(), device) || made->Set(device, index, record, table_, &textureSettings())) {
    status.copyFrom(materialStatus());
    return status.fail("Create material failed");
  }
  slot = std::move(made);
  return 0;
}

int32_t CSceneStuff::InitMaterials(CMtl* records, unsigned short count) {
  RenderStatus& status = groupStatus();
  return LV_RENDER_ALLOCATING(status, [&]() -> int32_t {
    FiniMaterials();
    if (count == 0) return 0;
    if (!records) return status.own(RenderError::InvalidParams, "Invalid material records");
    if (!engine().device()) return status.own(RenderError::NotInitialized, "Render not initialized");
    if (textureFormats().empty()) EnumTextureFormats(engine().device());
    if (!engine().keepsTextures()) {
      const int32_t wanted = textureSettings().formatIndex;
      const int32_t n = int32_t(textureFormats().size());
      if (n > 0) currentTextureFormat() = wanted < 0 ? -1 : std::min(wanted, n - 1);
    }
    if (int32_t r = createMaterial(defaultMaterial_, kDefaultMaterial, nullptr)) return r;
    materials_.resize(count);
    for (unsigned short i = 0; i < count; ++i)
      if (int32_t r = createMaterial(materials_[i], i, &records[i])) return r;
    // The last material is the scene's background material.
    environmentSettings().backgroundColour = uint32_t(records[count - 1].diffuse().r) |
                                             (uint32_t(records[count - 1].diffuse().g) << 8) |
                                             (uint32_t(records[count - 1].diffuse().b) << 16);
    status.clear();
    return 0;
  });
}

int32_t CSceneStuff::UpdateMaterial(CMtl* records, unsigned short index) {
  RenderStatus& status = groupStatus();
  if (!records) return status.own(RenderError::InvalidParams, "Invalid material records");
  const uint32_t tableCount = table_ ? table_->SlotCount(kSlotMaterials) : 0;
  // An index equal to the count is a new material only when the table holds it.
  const size_t reach = std::max<size_t>(materials_.size(), tableCount);
  if (index > materials_.size() || index >= reach) return status.check("Invalid Material Index");
  if (tableCount > materials_.size()) {
    const size_t old = materials_.size();
    materials_.resize(tableCount);
    for (size_t i = old; i < tableCount; ++i)
      if (i != index)
        if (int32_t r = createMaterial(materials_[i], uint16_t(i), &records[i])) return r;
  }
  // An existing material is set again in place: its Direct3D material, whose handle the
  // viewports may hold as their background, stays.
  if (CRenderMaterial* existing = materials_[index].get()) {
    if (existing->Set(engine().device(), index, &records[index], table_, &textureSettings())) {
      status.copyFrom(materialStatus());
      return status.fail("Create material failed");
    }
  } else if (int32_t r = createMaterial(materials_[index], index, &records[index])) {
    return r;
  }
  status.clear();
  return 0;
}

void CSceneStuff::FiniMaterials() {
  if (IDirect3DDevice3* device = engine().device()) device->SetTexture(0, nullptr);
  if (IDirect3D3* d3d = engine().direct3d()) d3d->EvictManagedTextures();
  defaultMaterial_.reset();
  materials_.clear();
  background_ = -1;
}

int32_t CSceneStuff::SetCurrentMaterial(unsigned short index) {
  RenderStatus& status = groupStatus();
  if (!defaultMaterial_ || (materials_.empty() && index != kDefaultMaterial)) return status.check("No Materials inited");
  CRenderMaterial* m = material(index);
  if (!m) return status.check("Invalid Material index");
  IDirect3DDevice3* device = engine().device();
  if (!device) return status.own(RenderError::NotInitialized, "Render not initialized");
  const TextureSettings& t = textureSettings();
  const RenderSettings& r = renderSettings();
  const bool blending = m->plain().diffuse.a < 0.999f || (t.alphaBlend && m->alphaFlag());
  HRESULT hr = D3D_OK;
  auto set = [&](D3DRENDERSTATETYPE s, DWORD v) {
    if (SUCCEEDED(hr)) hr = device->SetRenderState(s, v);
  };
  set(D3DRENDERSTATE_ALPHABLENDENABLE, blending);
  set(D3DRENDERSTATE_ALPHATESTENABLE, blending);
  if (blending) {
    set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    set(D3DRENDERSTATE_ALPHAREF, 8);
    set(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  }
  if (r.specular) set(D3DRENDERSTATE_SPECULARENABLE, m->selfIlluminated() ? 0 : 1);
  if (SUCCEEDED(hr)) hr = device->SetLightState(D3DLIGHTSTATE_MATERIAL, m->handle());
  CRenderTexture* texture = m->texture();
  if (texture && r.textures) {
    if (SUCCEEDED(hr)) hr = m->UseDescription(true);
    if (SUCCEEDED(hr)) hr = device->SetTexture(0, texture->texture());
    if (SUCCEEDED(hr)) hr = device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    if (SUCCEEDED(hr))
      hr = device->SetTextureStageState(0, D3DTSS_ALPHAOP, m->alphaFlag() ? D3DTOP_MODULATE : D3DTOP_DISABLE);
    const DWORD reduce = t.reduceFilter;
    set(D3DRENDERSTATE_TEXTUREMIN, t.mipmapping && texture->hasMipLevels() ? reduce : 2 - (reduce % 2));
    set(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
  } else {
    if (SUCCEEDED(hr)) hr = m->UseDescription(false);
    if (SUCCEEDED(hr)) hr = device->SetTexture(0, nullptr);
  }
  if (FAILED(hr)) return status.setResult(hr);
  status.clear();
  return 0;
}

int32_t CSceneStuff::SetMaterialFrame(int frame, unsigned short index) {
  RenderStatus& status = groupStatus();
  if (index == kDefaultMaterial) return 0;
  if (materials_.empty()) return status.check("No Materials inited");
  CRenderMaterial* m = material(index);
  if (!m) return status.check("Invalid Material index");
  if (int32_t r = m->SetFrame(frame)) return status.setResult(r);
  status.clear();
  return 0;
}

int32_t CSceneStuff::SetBackground(unsigned short index) {
  RenderStatus& status = groupStatus();
  if (!defaultMaterial_) return status.check("No Materials inited");
  if (viewports_.empty()) return status.check("No Viewports inited");
  CRenderMaterial* m = material(index);
  if (!m) return status.check("Invalid Material index");
  if (!m->handle()) return status.check("Invalid Material Handle");
  background_ = index;
  for (IDirect3DViewport3* v : viewports_)
    if (HRESULT hr = v->SetBackground(m->handle()); FAILED(hr)) return status.setResult(hr);
  status.clear();
  return 0;
}

int32_t CSceneStuff::ReloadMaterials(bool keepTextures) {
  if (!defaultMaterial_) return 0;
  if (keepTextures) {
    // Same driver and mode: the materials and their texture surfaces stay; only their
    // handles are taken again for the new device.
    IDirect3DDevice3* device = engine().device();
    auto reload = [&](CRenderMaterial& m) {
      const int32_t r = m.Reload(device, true, &textureSettings());
      if (r) groupStatus().copyFrom(materialStatus());
      return r;
    };
    for (auto& m : materials_)
      if (m)
        if (int32_t r = reload(*m)) return r;
    if (int32_t r = reload(*defaultMaterial_)) return r;
  } else {
    // The Direct3D objects belonged to the replaced driver: every material is made again
    // from its record, its texture with it.
    CMtl* records = table_ ? table_->SlotRecords<CMtl>(kSlotMaterials) : nullptr;
    const size_t available = records ? table_->SlotCount(kSlotMaterials) : 0;
    for (size_t i = 0; i < materials_.size() && i < available; ++i)
      if (int32_t r = createMaterial(materials_[i], uint16_t(i), &records[i])) return r;
    if (int32_t r = createMaterial(defaultMaterial_, kDefaultMaterial, nullptr)) return r;
  }
  if (!viewports_.empty() && background_ >= 0) SetBackground(uint16_t(background_));
  traceLog("Textures were reloaded = %d\n", keepTextures ? 0 : 1);
  return 0;
}

int32_t CSceneStuff::RestoreTextures() {
  for (auto& m : materials_)
    if (m) m->RestoreTexture();
  return 0;
}

}  // namespace lv::render
