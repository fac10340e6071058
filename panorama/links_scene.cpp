// The scene object that shows a link: one node, one fan-shaped object of 5 vertices and
// 4 faces, and one self-lit material, made on the link's first update and brought up to
// date on every later one; and the removal of a link with its node.
#include <cmath>
#include <cstdio>
#include <string>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/links.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "scene/tablerows.h"

namespace {

constexpr int32_t kFixedNodes = 3;  // "NONE", "Correction", "Camera"

std::string materialName(int number) {
  char text[24];
  std::snprintf(text, sizeof text, "$$$%0d", number);
  return text;
}

bool materialNamed(const CDskTbl& table, const std::string& name) {
  int count = 0;
  const CMtl* materials = slotRecords<CMtl>(table, kSlotMaterials, count);
  for (int i = 0; materials && i < count; ++i)
    if (materials[i].name() == name) return true;
  return false;
}

// The first number whose name no material carries: the objects and materials of
// deleted links stay in the scene, so a number taken from the counts could name one of
// them again, and a map sent by name would reach the old material.
std::string freeMaterialName(const CDskTbl& table) {
  for (int n = 0;; ++n) {
    std::string name = materialName(n);
    if (!materialNamed(table, name)) return name;
  }
}

// The fan: a centre vertex and the four corners of the unit square in the node's x-z
// plane, facing the centre of the panorama like the image quads.
void fillFan(CDskTbl& table, object& mesh, uint8_t material) {
  const uint16_t vertices = table.Add(5, sizeof(CVector), kDskVertices);
  const uint16_t faces = table.Add(4, sizeof(face), kDskFaces);
  const uint16_t normals = table.Add(1, sizeof(CVector), kDskVertexNormals);
  mesh.SetVertices(vertices);
  mesh.SetFaces(faces);
  mesh.SetVertexNormals(normals);
  mesh.SetVertexCount(5);
  mesh.SetFaceCount(4);
  mesh.SetVertexNormalCount(1);
  if (CVector* v = vertices == kNone ? nullptr : table.Records<CVector>(vertices)) {
    const CVector corners[5] = {{0, 0, 0}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
    for (int i = 0; i < 5; ++i) v[i] = corners[i];
  }
  if (CVector* n = normals == kNone ? nullptr : table.Records<CVector>(normals)) n[0] = CVector(0, -1, 0);
  face* f = faces == kNone ? nullptr : table.Records<face>(faces);
  // Face texture coordinates are kept in 65535ths of the texture, as the importer keeps
  // them: the centre of the picture at the centre vertex, its corners at the corners.
  constexpr float kWhole = 65535.0f;
  const float uv[5][2] = {{kWhole / 2, kWhole / 2}, {0, 0}, {kWhole, 0}, {kWhole, kWhole}, {0, kWhole}};
  // Centre, then two corners counter-clockwise as seen from the centre of the panorama.
  const uint16_t fan[4][2] = {{3, 2}, {2, 1}, {1, 4}, {4, 3}};
  for (int k = 0; f && k < 4; ++k) {
    const uint16_t corner[3] = {0, fan[k][0], fan[k][1]};
    for (int c = 0; c < 3; ++c) {
      f[k].SetVertex(static_cast<size_t>(c), corner[c]);
      f[k].SetNormal(static_cast<size_t>(c), 0);
      f[k].SetUv(static_cast<size_t>(2 * c), uv[corner[c]][0]);
      f[k].SetUv(static_cast<size_t>(2 * c + 1), uv[corner[c]][1]);
    }
    f[k].SetFaceNormal(kNone);
    f[k].SetMaterial(material);
  }
}

// Material before the background, object and node at the end; the node joins the end
// of the top-level chain. 0 on failure.
int32_t makeLinkObject(CDskTbl& table) {
  const std::string name = freeMaterialName(table);
  uint16_t materials = table.slotIndex(kSlotMaterials);
  if (materials == kNone) return 0;
  const uint32_t materialCount = table.Count(materials);
  const int32_t materialAt =
      table.Insert(materials, sizeof(CMtl), materialCount > 0 ? static_cast<int32_t>(materialCount - 1) : 0, 1);
  CMtl* material = materialAt == kNone ? nullptr : slotRecord<CMtl>(table, kSlotMaterials, materialAt);
  if (!material || materialAt > 255) return 0;
  material->Reset();
  material->SetName(name);
  material->SetSelfIllumination(255);

  const int32_t objectAt = insertObjects(table, -1, 1);
  object* mesh = objectAt == kNone ? nullptr : slotRecord<object>(table, kSlotObjects, objectAt);
  if (!mesh) return 0;
  mesh->SetName(name);
  fillFan(table, *mesh, static_cast<uint8_t>(materialAt));

  const uint16_t last = lastSibling(table, 0);
  const int32_t nodeAt = insertNodes(table, -1, 1);
  node* n = nodeAt == kNone ? nullptr : slotRecord<node>(table, kSlotNodes, nodeAt);
  if (!n) return 0;
  n->SetName(name);
  n->SetType(kNodeObject);
  n->SetTypeIndex(static_cast<uint16_t>(objectAt));
  // The draw list's depth key of the new node until the next frame sorts it.
  n->SetDepthKey(static_cast<float>(pano().viewWidth + pano().viewHeight));
  if (node* end = last == kNone ? nullptr : slotRecord<node>(table, kSlotNodes, last))
    end->SetNextSibling(static_cast<uint16_t>(nodeAt));
  NodeTransform* t = slotRecord<NodeTransform>(table, kSlotTransforms, nodeAt);
  if (!t) return 0;
  t->SetState(kMotionSettle);
  t->SetFlags(static_cast<uint8_t>(t->flags() | kTransformMoved));
  return nodeAt;
}

CMtl* linkMaterial(CDskTbl& table, const PanoLink& link) {
  const node* n = slotRecord<node>(table, kSlotNodes, link.sceneRow);
  const object* mesh = n ? slotRecord<object>(table, kSlotObjects, n->typeIndex()) : nullptr;
  if (!mesh) return nullptr;
  int count = 0;
  CMtl* materials = slotRecords<CMtl>(table, kSlotMaterials, count);
  for (int i = 0; materials && i < count; ++i)
    if (materials[i].name() == mesh->name()) return &materials[i];
  return nullptr;
}

void setFillMode(CDskTbl& table, const PanoLink& link) {
  const node* n = slotRecord<node>(table, kSlotNodes, link.sceneRow);
  object* mesh = n ? slotRecord<object>(table, kSlotObjects, n->typeIndex()) : nullptr;
  if (!mesh) return;
  const uint8_t fill = link.type == kLinkWire ? 2 : 3;
  mesh->SetFlags(static_cast<uint8_t>((mesh->flags() & ~kObjectFillMask) | (fill << kObjectFillShift)));
}

// Colour, transparency and picture of the link's material; the map goes by name.
void updateMaterial(CQXRmain& main, CDskTbl& table, const PanoLink& link) {
  CMtl* material = linkMaterial(table, link);
  if (!material) return;
  const uint32_t c = link.colour;
  material->SetDiffuse(color{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                             static_cast<uint8_t>((c >> 16) & 0xFF)});
  material->SetTransparency(static_cast<uint8_t>(link.transparencyOn ? link.transparency : 0));
  uint32_t flags = material->flags() & ~kMtlAlpha;
  flags = link.type == kLinkImage ? flags | kMtlMap : flags & ~kMtlMap;
  material->SetFlags(flags);
  const std::string name = material->name();
  setFillMode(table, link);
  if (link.type == kLinkImage) {
    main.sendPathf(":DATA.MATERIAL.%s.MAP", name.c_str());
    main.sendString(link.imagePath.c_str());
  }
  main.sendPathf(":DATA.MATERIAL.%s.UPDATE", name.c_str());
  main.writeInt(1);
}

}  // namespace

NodeTransform* linkTransform(CQXRmain& main, const PanoLink& link) {
  CDskTbl* table = sceneTable();
  if (!table || link.sceneRow < kFixedNodes + main.imageCount()) return nullptr;
  if (link.sceneRow >= static_cast<int32_t>(table->SlotCount(kSlotNodes))) return nullptr;
  return slotRecord<NodeTransform>(*table, kSlotTransforms, link.sceneRow);
}

float firstImageDistance(CQXRmain& main) { return ringReady(main) ? ringRadius(main) : 0.0f; }

void placeLinkNode(CQXRmain& main, const PanoLink& link) {
  NodeTransform* t = linkTransform(main, link);
  if (!t) return;
  const float h = firstImageDistance(main) / 2.0f;
  const double half = kDegToRad / 2.0;
  t->SetBaseScale(CVector(static_cast<float>(h * std::tan(link.area[2] * half)), 1.0f,
                          static_cast<float>(h * std::tan(link.area[3] * half))));
  t->SetBaseRotation(CVector(link.area[1], 0.0f, link.area[0]));
  matrix turn = matrix::Identity();
  turn.SetRotation(link.area[1], 0.0f, link.area[0]);
  t->SetBasePosition(turn.TransformPoint(CVector(0, h, 0)));
  t->SetState(kMotionSettle);
  updateNodeMatrix(*t);
}

int updateLink(CQXRmain& main, int32_t index, int noUndo) {
  traceLog("updateLink %d\n", index);
  PanoLink* link = linkAt(main, index);
  if (!link) return static_cast<int>(BUS_MALFORMED);
  CDskTbl* table = sceneTable();
  if (!table || !sceneHasNodes() || main.images.empty()) return static_cast<int>(BUS_NOTHING);
  if (link->sceneRow == 0) {
    const int32_t row = makeLinkObject(*table);
    if (row == 0) return static_cast<int>(BUS_NOTHING);
    link->sceneRow = row;
    if (!noUndo) storeLink(main, index, kStoreAdd);
  }
  placeLinkNode(main, *link);
  updateMaterial(main, *table, *link);
  main.bus->writePath(":DATA.NODE.UPDATE");
  main.writeInt(1);
  return 0;
}

int delLink(CQXRmain& main, int32_t index, int noUndo) {
  traceLog("delLink %d (%d,%d)\n", index, main.mouseX, main.mouseY);
  PanoLink* link = linkAt(main, index);
  if (!link || !linkTransform(main, *link)) return static_cast<int>(BUS_MALFORMED);
  if (!noUndo) storeLink(main, index, kStoreDelete);
  const int32_t row = link->sceneRow;
  removeNodes(*sceneTable(), static_cast<uint16_t>(row), 1);
  main.links.erase(main.links.begin() + index);
  for (PanoLink& other : main.links)
    if (other.sceneRow > row) other.sceneRow -= 1;
  // The selection stays on its entry, or on the last one; none after the last goes.
  if (main.selectedLink >= main.linkCount()) main.selectedLink = main.linkCount() - 1;
  if (main.linkUnderCursor >= main.linkCount()) main.linkUnderCursor = -1;
  main.setControl(kModeSelectCamera);
  main.bus->writePath(":DATA.NODE.UPDATE");
  main.writeInt(1);
  return 0;
}
