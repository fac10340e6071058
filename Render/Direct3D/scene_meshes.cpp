// A group's meshes: compiled once from their records, drawn batch by batch.
#include <algorithm>
#include <cmath>

#include "Render/Direct3D/d3drender.h"
#include "Render/Direct3D/renderoptions.h"
#include "Render/Direct3D/renderstatus.h"
#include "Render/Direct3D/scenestuff.h"
#include "core/trace.h"
#include "scene/dsktbl.h"

namespace lv::render {

namespace {

// The device's vertex limit divided among triangles, with a margin; at least one face.
uint32_t batchFaceLimit(const object& record) {
  IDirect3DDevice3* device = engine().device();
  D3DDEVICEDESC hardware{}, emulation{};
  hardware.dwSize = emulation.dwSize = sizeof(D3DDEVICEDESC);
  DWORD maxVertices = 0;
  if (device && SUCCEEDED(device->GetCaps(&hardware, &emulation)))
    maxVertices = hardware.dwFlags ? hardware.dwMaxVertexCount : emulation.dwMaxVertexCount;
  if (maxVertices == 0) return std::max<uint32_t>(1, record.faceCount());
  return uint32_t(std::max<int64_t>(1, int64_t(maxVertices) / 3 - 10));
}

}  // namespace

int32_t CSceneStuff::InitMeshes(object* records, unsigned short count) {
  RenderStatus& status = groupStatus();
  return LV_RENDER_ALLOCATING(status, [&]() -> int32_t {
    FiniMeshes();
    if (count == 0) return 0;
    if (!records || !table_) return status.own(RenderError::InvalidParams, "Invalid mesh records");
    meshes_.resize(count);
    for (unsigned short i = 0; i < count; ++i) {
      meshes_[i] = CompileMesh(*table_, records[i], batchFaceLimit(records[i]));
      if (!meshes_[i]) return status.check(("Can't create Mesh " + records[i].name()).c_str());
    }
    status.clear();
    return 0;
  });
}

int32_t CSceneStuff::UpdateMesh(object* record, unsigned short index) {
  RenderStatus& status = groupStatus();
  if (index >= meshes_.size()) return status.check("Invalid Mesh Index");
  if (!record || !table_) return status.own(RenderError::InvalidParams, "Invalid mesh records");
  meshes_[index] = CompileMesh(*table_, *record, batchFaceLimit(*record));
  if (!meshes_[index]) return status.check(("Can't update Mesh " + record->name()).c_str());
  status.clear();
  return 0;
}

void CSceneStuff::FiniMeshes() { meshes_.clear(); }

int32_t CSceneStuff::RenderMesh(unsigned short index) {
  RenderStatus& status = groupStatus();
  if (index >= meshes_.size() || !meshes_[index]) return status.check("Invalid Mesh Index");
  // A morph that cannot blend leaves the shape as it is: the mesh is still drawn and its
  // result is the drawing's, so bad morph data in a scene does not fail the frame.
  if (advanceMorph(index)) {
    traceLog("%s\n", status.text.c_str());
    status.clear();
  }
  return drawMesh(*meshes_[index]);
}

namespace {

// Device states a mesh overrides, put back however the drawing ends.
class MeshStates {
 public:
  MeshStates(IDirect3DDevice3* device, uint8_t flags) : device_(device) {
    if (renderSettings().zBuffer && (flags & 8)) {
      device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
      zOff_ = true;
    }
    fill_ = (flags >> 1) & 3;
    if (fill_) {
      device_->GetRenderState(D3DRENDERSTATE_FILLMODE, &savedFill_);
      device_->SetRenderState(D3DRENDERSTATE_FILLMODE, fill_);
    }
  }
  ~MeshStates() {
    if (zOff_) device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    if (fill_) device_->SetRenderState(D3DRENDERSTATE_FILLMODE, savedFill_);
  }
  DWORD fill() const { return fill_; }

 private:
  IDirect3DDevice3* device_;
  bool zOff_ = false;
  DWORD fill_ = 0;
  DWORD savedFill_ = D3DFILL_SOLID;
};

}  // namespace

int32_t CSceneStuff::drawMesh(CMesh& mesh) {
  RenderStatus& status = groupStatus();
  IDirect3DDevice3* device = engine().device();
  if (!device) return status.own(RenderError::NotInitialized, "Render not initialized");
  const uint8_t flags = mesh.record ? mesh.record->flags() : mesh.flags;
  MeshStates states(device, flags);
  const RenderSettings& settings = renderSettings();
  for (CMeshBatch& batch : mesh.batches) {
    if (batch.vertices.empty() || batch.faceCount == 0) continue;
    if (int32_t r = SetCurrentMaterial(batch.material)) return r;
    CRenderMaterial* m = material(batch.material);
    std::vector<D3DVERTEX>& vertices = batch.morphVertices.empty() ? batch.vertices : batch.morphVertices;
    if (m && m->reflecting()) reflectUV(batch, vertices);
    if (settings.renderOff) continue;
    DWORD drawFlags = D3DDP_WAIT;
    if (states.fill() == 1) drawFlags |= D3DDP_DONOTCLIP;
    if (!settings.externalTarget) drawFlags |= D3DDP_DONOTUPDATEEXTENTS;
    const bool lines = states.fill() == 2 && !batch.lineIndices.empty();
    const std::vector<uint16_t>& indices = lines ? batch.lineIndices : batch.triangleIndices;
    HRESULT hr = device->DrawIndexedPrimitive(lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, D3DFVF_VERTEX,
                                              vertices.data(), DWORD(vertices.size()),
                                              const_cast<uint16_t*>(indices.data()), DWORD(indices.size()), drawFlags);
    if (FAILED(hr)) return status.setResult(hr);
  }
  status.clear();
  return 0;
}

namespace {

D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  const float* x = &a._11;
  const float* y = &b._11;
  D3DMATRIX r{};
  float* o = &r._11;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += x[i * 4 + k] * y[k * 4 + j];
      o[i * 4 + j] = sum;
    }
  return r;
}

}  // namespace

// Environment mapping: u, v from the normal in view space, blended by each vertex's
// shading weight with its projected place.
void CSceneStuff::reflectUV(const CMeshBatch& batch, std::vector<D3DVERTEX>& vertices) const {
  const D3DMATRIX wv = multiply(world_, view_);
  const D3DMATRIX wvp = multiply(wv, projection_);
  float x = 0, y = 0;
  for (size_t i = 0; i < vertices.size(); ++i) {
    D3DVERTEX& v = vertices[i];
    const float un = (v.nx * wv._11 + v.ny * wv._21 + v.nz * wv._31 + 1.0f) / 2.0f;
    const float vn = (1.0f - (v.nx * wv._12 + v.ny * wv._22 + v.nz * wv._32)) / 2.0f;
    const float w = v.x * wvp._14 + v.y * wvp._24 + v.z * wvp._34 + wvp._44;
    if (std::fabs(w) >= 0.00001f) {
      x = (v.x * wvp._11 + v.y * wvp._21 + v.z * wvp._31 + wvp._41) / w;
      y = (v.x * wvp._12 + v.y * wvp._22 + v.z * wvp._32 + wvp._42) / w;
    }
    const float f = i < batch.shadingWeights.size() ? batch.shadingWeights[i] : 0.5f;
    v.tu = f * un + (1.0f - f) * (x + 1.0f) / 2.0f;
    v.tv = f * vn + (1.0f - f) * (y + 1.0f) / 2.0f;
  }
}

}  // namespace lv::render
