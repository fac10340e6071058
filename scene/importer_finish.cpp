// The steps of "FINISH" that complete nodes and meshes: special node names, the link
// of merged nodes, matrix keys from tracks, mesh checks, bounding spheres, normals,
// textures, the current camera and the view record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/trace.h"
#include "scene/importer.h"
#include "scene/slotrecords.h"
#include "scene/nodelinks.h"
#include "scene/materialtextures.h"
#include "scene/normals.h"

namespace {
CVector vertexAt(const unsigned char* vertices, int i) {
  return lv::packed::load<CVector>(vertices, static_cast<size_t>(i) * sizeof(CVector));
}
}  // namespace

void CImpQXR::finishNodes() {
  int count = 0;
  node* nodes = slotRecords<node>(*table_, kSlotNodes, count);
  ViewState view = table_->viewState();
  for (int i = 0; i < std::min(nodes_.end, count); ++i) {
    const std::string name = nodes[i].name();
    if (name == "ALL" && view.currentNode() == kNone) view.SetCurrentNode(static_cast<uint16_t>(i));
    if (name == "<World>") {
      nodes[i].SetType(kNodeDummy2);
      if (view.currentNode() == kNone) view.SetCurrentNode(static_cast<uint16_t>(i));
    }
  }
  table_->SetViewState(view);
  // The steps below follow links: none may point outside the array.
  ValidateNodeLinks(*table_);
  linkMergedNodes();
  buildMatrixKeys();
  rotationTracks_.clear();
  translationTracks_.clear();
  scaleTracks_.clear();
  checkMeshes();
  setBoundingSpheres();
  // One pass over the finished tree, so that no later walk can loop or leave it.
  ValidateNodeLinks(*table_);
}

void CImpQXR::linkMergedNodes() {
  int count = 0;
  node* nodes = slotRecords<node>(*table_, kSlotNodes, count);
  if (nodes_.first == 0 || nodes_.end <= nodes_.first || !nodes) return;
  int last = 0;
  // At most one step per node: a chain is never trusted to end.
  for (int steps = 0; steps < count; ++steps) {
    const uint16_t next = nodes[last].nextSibling();
    if (next == kNone || next >= count) break;
    last = next;
  }
  nodes[last].SetNextSibling(static_cast<uint16_t>(nodes_.first));
}

void CImpQXR::buildMatrixKeys() {
  const int frames = frameCount();
  auto hasTrack = [](const std::vector<std::vector<CVector>>& tracks, int i) {
    return static_cast<size_t>(i) < tracks.size() && !tracks[static_cast<size_t>(i)].empty();
  };
  const int end = std::min({nodes_.end, slotCount<node>(*table_, kSlotNodes), slotCount<NodeTransform>(*table_, kSlotTransforms)});
  for (int i = nodes_.first; i < end; ++i) {
    if (slotRecord<node>(*table_, kSlotNodes, i)->matrixKeys() != kNone) continue;
    const bool animated = hasTrack(rotationTracks_, i) || hasTrack(translationTracks_, i) || hasTrack(scaleTracks_, i);
    const uint16_t d = table_->Add(static_cast<uint32_t>(animated ? frames : 1), kMatrixKeyBytes, kDskMatrixKeys);
    if (d == kNone) {
      traceLog("CImpQXR:: no room for the matrix keys of node %d\n", i);
      continue;
    }
    slotRecord<node>(*table_, kSlotNodes, i)->SetMatrixKeys(d);
    if (animated) {
      BuildMatrixKeys(i, frames);
    } else if (unsigned char* keys = table_->Block(d)) {
      lv::packed::store(keys, 0, slotRecord<NodeTransform>(*table_, kSlotTransforms, i)->local());
    }
  }
}

void CImpQXR::BuildMatrixKeys(int index, int frames) {
  const node* n = slotRecord<node>(*table_, kSlotNodes, index);
  const NodeTransform* xf = slotRecord<NodeTransform>(*table_, kSlotTransforms, index);
  unsigned char* keys = n && xf ? table_->Block(n->matrixKeys()) : nullptr;
  if (!keys || table_->Count(n->matrixKeys()) < static_cast<uint32_t>(frames)) return;
  const matrix local = xf->local();
  const CVector scale = local.GetScale();
  matrix unscaled = local;
  // A collapsed axis has no rotation to recover; its reciprocal would be infinite.
  unscaled.Scale(scale.x != 0.0f ? 1.0f / scale.x : 1.0f, scale.y != 0.0f ? 1.0f / scale.y : 1.0f,
                 scale.z != 0.0f ? 1.0f / scale.z : 1.0f);
  const CVector rotation = unscaled.GetRotation(nullptr);
  const CVector translation = local.GetColumn(3);
  auto valueAt = [&](const std::vector<std::vector<CVector>>& tracks, int frame, const CVector& fallback) {
    if (static_cast<size_t>(index) >= tracks.size()) return fallback;
    const auto& track = tracks[static_cast<size_t>(index)];
    return static_cast<size_t>(frame) < track.size() ? track[static_cast<size_t>(frame)] : fallback;
  };
  for (int f = 0; f < frames; ++f) {
    const CVector r = valueAt(rotationTracks_, f, rotation), t = valueAt(translationTracks_, f, translation),
                  s = valueAt(scaleTracks_, f, scale);
    matrix key = matrix::Identity();
    key.SetRotation(r.x, r.y, r.z);
    key.SetTranslation(t);
    key.Scale(s.x, s.y, s.z);
    lv::packed::store(keys, static_cast<size_t>(f) * kMatrixKeyBytes, key);
  }
  for (auto* tracks : {&rotationTracks_, &translationTracks_, &scaleTracks_})
    if (static_cast<size_t>(index) < tracks->size()) (*tracks)[static_cast<size_t>(index)].clear();
}

// Faces that name vertices beyond the mesh's vertex array make the mesh unusable.
void CImpQXR::checkMeshes() {
  for (int i = objects_.first; i < objects_.end; ++i) {
    const object* o = slotRecord<object>(*table_, kSlotObjects, i);
    if (!o || o->vertexCount() == 0 || o->faceCount() == 0) continue;
    int faceCount = 0;
    const face* faces = descriptorRecords<face>(*table_, o->faces(), faceCount);
    bool sound = faces && faceCount >= o->faceCount() &&
                 o->vertices() != kNone && table_->Count(o->vertices()) >= o->vertexCount() &&
                 table_->Block(o->vertices());
    for (int f = 0; sound && f < o->faceCount(); ++f)
      for (size_t c = 0; c < 3; ++c) sound = sound && faces[f].vertex(c) < o->vertexCount();
    if (!sound) dropMesh(i, "a face names a vertex that does not exist");
  }
}

void CImpQXR::setBoundingSpheres() {
  for (int i = nodes_.first; i < nodes_.end; ++i) {
    node* n = slotRecord<node>(*table_, kSlotNodes, i);
    if (!n || n->typeIndex() == kNone) continue;
    object* o = slotRecord<object>(*table_, kSlotObjects, n->typeIndex());
    const int vertices = o ? o->vertexCount() : 0;
    const unsigned char* v = vertices ? table_->Block(o->vertices()) : nullptr;
    if (!v || o->faceCount() == 0) {
      if (o) o->SetVertexNormalCount(0);
      n->SetTypeIndex(kNone);
      n->SetType(kNodeDummy);
      continue;
    }
    CVector low = vertexAt(v, 0), high = low;
    for (int k = 1; k < vertices; ++k) {
      const CVector p = vertexAt(v, k);
      low = CVector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = CVector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    n->SetSphereCentre(CVector((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2));
    n->SetSphereRadius((high - low).Length() / 2);
  }
}

void CImpQXR::buildNormals() {
  for (int i = objects_.first; i < objects_.end; ++i) {
    const object* o = slotRecord<object>(*table_, kSlotObjects, i);
    if (o && o->vertexCount() && o->faceCount()) ComputeNormals(*table_, static_cast<uint16_t>(i));
  }
}

void CImpQXR::loadTextures() {
  const int count = slotCount<CMtl>(*table_, kSlotMaterials);
  if (count > 0) {
    texturePaths_.resize(static_cast<size_t>(count));
    LoadMaterialTextures(*table_, texturePaths_, materials_.end, -1);
  }
  texturePaths_.clear();
}

// The current camera was named by its node; the scene wants the camera's index. A
// node that holds no valid camera index selects camera 0.
void CImpQXR::convertCurrentCamera() {
  ViewState view = table_->viewState();
  const node* n = view.currentCamera() == kNone ? nullptr : slotRecord<node>(*table_, kSlotNodes, view.currentCamera());
  const int index = n ? n->typeIndex() : kNone;
  view.SetCurrentCamera(index < slotCount<camera>(*table_, kSlotCameras) ? static_cast<uint16_t>(index) : 0);
  table_->SetViewState(view);
}

void CImpQXR::addViewRecord() {
  const uint16_t d = defineSlotArray(*table_, kSlotViewRecords, 1, sizeof(ViewRecord), kDskViewRecord);
  int count = 0;
  if (ViewRecord* view = descriptorRecords<ViewRecord>(*table_, d, count)) {
    view->SetMode(-1);
    view->SetCamera(table_->viewState().currentCamera());
  }
}
