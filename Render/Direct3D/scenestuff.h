#pragma once
// One render group: what the engine built for one 3D port over the scene table it was
// given. Its meshes, lights, materials and viewports are built by the group operations;
// every operation reports through the group status.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Render/Direct3D/mesh.h"
#include "Render/Direct3D/rendermaterial.h"
#include "irender.h"
#include "platform/ddraw/d3d.h"

class CDskTbl;
struct light;
struct CMtl;
struct object;

namespace lv::render {

// A group holds at most this many viewports.
constexpr size_t kMaxViewports = 16;

class CSceneStuff {
 public:
  explicit CSceneStuff(CDskTbl* table);
  ~CSceneStuff();
  CSceneStuff(const CSceneStuff&) = delete;
  CSceneStuff& operator=(const CSceneStuff&) = delete;
  CDskTbl* table() const { return table_; }

  // Transforms (scene_transforms.cpp).
  int32_t InitTransforms();
  int32_t SetViewTransform(const matrix* m);
  int32_t SetWorldTransform(const matrix* m);
  int32_t SetProjTransform(const matrix* m);
  int32_t SetProjTransform(float fieldOfView, double nearZ, double farZ);
  const D3DMATRIX& projection() const { return projection_; }
  const D3DMATRIX& view() const { return view_; }
  const D3DMATRIX& world() const { return world_; }

  // Lights (scene_lights.cpp).
  int32_t InitLights(const light* records, unsigned short count);
  int32_t UpdateLight(const light* record, unsigned short index);
  void FiniLights();

  // Materials (scene_materials.cpp).
  int32_t InitMaterials(CMtl* records, unsigned short count);
  int32_t UpdateMaterial(CMtl* records, unsigned short index);
  void FiniMaterials();
  int32_t SetCurrentMaterial(unsigned short index);
  int32_t SetMaterialFrame(int frame, unsigned short index);
  int32_t SetBackground(unsigned short index);
  int32_t ReloadMaterials(bool keepTextures);
  int32_t RestoreTextures();
  // The material object for an index (255 the default), or null.
  CRenderMaterial* material(unsigned short index) const;

  // Viewports (scene_viewports.cpp).
  int32_t InitViewports(const CFRect* rects, unsigned short count);
  int32_t UpdateViewport(const CFRect* rect, unsigned short index);
  void FiniViewports();
  int32_t SetCurrentViewport(unsigned short index);
  int32_t RebuildViewports();
  size_t viewportCount() const { return viewports_.size(); }

  // Meshes (scene_meshes.cpp).
  int32_t InitMeshes(object* records, unsigned short count);
  int32_t UpdateMesh(object* record, unsigned short index);
  void FiniMeshes();
  int32_t RenderMesh(unsigned short index);
  const CMesh* mesh(size_t index) const { return index < meshes_.size() ? meshes_[index].get() : nullptr; }

 private:
  int32_t setTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX& target);
  int32_t attachLights(size_t viewport);
  void detachLights(size_t viewport);
  int32_t createMaterial(std::unique_ptr<CRenderMaterial>& slot, unsigned short index, CMtl* record);
  int32_t drawMesh(CMesh& mesh);
  void reflectUV(const CMeshBatch& batch, std::vector<D3DVERTEX>& vertices) const;
  // Morphing (scene_morph.cpp).
  int32_t advanceMorph(unsigned short index);
 public:
  int32_t Blend(unsigned short mesh, unsigned short a, unsigned short b, float weight);
  int32_t Morph(const char* objectName, const char* sourceName, float seconds);
 private:

  std::vector<std::unique_ptr<CMesh>> meshes_;
  std::vector<IDirect3DLight*> lights_;
  std::vector<std::unique_ptr<CRenderMaterial>> materials_;
  std::unique_ptr<CRenderMaterial> defaultMaterial_;
  int32_t background_ = -1;
  std::vector<IDirect3DViewport3*> viewports_;
  std::array<CFRect, kMaxViewports> rects_{};
  int32_t currentViewport_ = -1;
  D3DMATRIX projection_{};
  D3DMATRIX view_{};
  D3DMATRIX world_{};
  CDskTbl* table_;
};

}  // namespace lv::render
