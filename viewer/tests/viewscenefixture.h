#pragma once
// A small scene for the scene stream's tests: one sibling chain of two cameras and mesh
// nodes in front of them (the cameras look along +y from the origin), objects with face
// counts, one light, materials, an environment and a frame range; the table is usable
// (it has its directory).
#include <string>
#include <vector>

#include "scene/dsktbl.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"

struct MeshSpec {
  std::string name;
  CVector at;
  float radius = 1.0f;
  int faces = 2;
};

class ViewSceneFixture {
 public:
  ViewSceneFixture() { build({{"A", {0, 10, 0}}, {"B", {2, 20, 0}}}); }

  // The scene anew with these meshes.
  void build(const std::vector<MeshSpec>& meshes) {
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    const int n = 2 + static_cast<int>(meshes.size());
    node* nodes = define<node>(kSlotNodes, n, kDskNode);
    camera* cams = define<camera>(kSlotCameras, 2, kDskCamera);
    object* objects = define<object>(kSlotObjects, static_cast<int>(meshes.size()), kDskObject);
    for (int i = 0; i < n; ++i) {
      nodes[i].Reset();
      if (i + 1 < n) nodes[i].SetNextSibling(static_cast<uint16_t>(i + 1));
    }
    for (int c = 0; c < 2; ++c) {
      cams[c].Reset();
      cams[c].SetName(c == 0 ? "Cam" : "Side");
      cams[c].SetNode(static_cast<uint16_t>(c));
      cams[c].SetTargetNode(kNone);
      cams[c].SetFov(90.0f);
      cams[c].SetFlags(kCameraNearSet | kCameraFarSet);
      cams[c].SetNearClip(1.0f);
      cams[c].SetFarClip(1000.0f);
      nodes[c].SetType(kNodeCamera);
      nodes[c].SetTypeIndex(static_cast<uint16_t>(c));
      nodes[c].SetName(cams[c].name());
    }
    for (size_t m = 0; m < meshes.size(); ++m) {
      node& nd = nodes[2 + m];
      nd.SetType(kNodeObject);
      nd.SetTypeIndex(static_cast<uint16_t>(m));
      nd.SetName(meshes[m].name);
      nd.SetSphereRadius(meshes[m].radius);
      objects[m].Reset();
      objects[m].SetFaceCount(static_cast<uint16_t>(meshes[m].faces));
    }
    FrameRange* range = define<FrameRange>(kSlotFrameRange, 1, kDskFrameRange);
    range->Reset();
    range->SetLast(10);
    SceneTables tables(&table);
    for (size_t m = 0; m < meshes.size(); ++m) place(static_cast<int>(2 + m), meshes[m].at);
    table.SyncDirectory(0);
  }

  template <class Record>
  Record* define(int slot, int count, uint16_t type) {
    defineSlotArray(table, slot, static_cast<uint32_t>(count), sizeof(Record), type);
    return table.SlotRecords<Record>(slot);
  }

  // The node stands at a translation: its one matrix key (the scene stream starts every
  // node from its first key) and its local matrix.
  void place(int n, const CVector& at) {
    matrix m = matrix::Identity();
    m.SetTranslation(at);
    const uint16_t d = table.Add(1, sizeof(matrix), kDskMatrixKeys);
    *table.Records<matrix>(d) = m;
    nodeAt(n).SetMatrixKeys(d);
    xf(n).SetLocal(m);
  }

  void addLight(uint16_t nodeIndex) {
    light* l = define<light>(kSlotLights, 1, kDskLight);
    l->Reset();
    l->SetNode(nodeIndex);
  }

  void addMaterials(const std::vector<std::string>& names) {
    CMtl* m = define<CMtl>(kSlotMaterials, static_cast<int>(names.size()), kDskMaterial);
    for (size_t i = 0; i < names.size(); ++i) {
      m[i].Reset();
      m[i].SetName(names[i]);
    }
  }

  void addEnvironment(color ambient) {
    environment* env = define<environment>(kSlotEnvironment, 1, kDskEnvironment);
    env->SetAmbient(ambient);
    env->SetFogColour(color{1, 2, 3});
  }

  node& nodeAt(int i) { return table.SlotRecords<node>(kSlotNodes)[i]; }
  NodeTransform& xf(int i) { return table.SlotRecords<NodeTransform>(kSlotTransforms)[i]; }
  camera& cameraAt(int i) { return table.SlotRecords<camera>(kSlotCameras)[i]; }
  CMtl& materialAt(int i) { return table.SlotRecords<CMtl>(kSlotMaterials)[i]; }
  FrameRange& frames() { return *table.SlotRecords<FrameRange>(kSlotFrameRange); }
  uint16_t currentCamera() const { return table.viewState().currentCamera(); }

  CDskTbl table;
};
