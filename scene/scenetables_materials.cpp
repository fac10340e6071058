// SceneTables: the references between records that a scene must satisfy before it is
// drawn: camera and light nodes know their record, every face names a material.
#include "core/trace.h"
#include "scene/slotrecords.h"
#include "scene/scenetables.h"

void SceneTables::FixupIndices() {
  Refresh();
  for (int i = 0; i < cameraCount && nodes; ++i)
    if (cameras[i].node() < nodeCount) nodes[cameras[i].node()].SetTypeIndex(static_cast<uint16_t>(i));
  for (int i = 0; i < lightCount && nodes; ++i)
    if (lights[i].node() < nodeCount) nodes[lights[i].node()].SetTypeIndex(static_cast<uint16_t>(i));
  CheckObjectMaterials();
}

void SceneTables::CheckObjectMaterials() {
  Refresh();
  int defaultMaterial = -1;
  // Faces are judged against the materials as they stood before "<Default>" went in:
  // once it is inserted, the index one past the old end names the background, and a
  // second face with that missing index must not land on it.
  const int known = materialCount;
  for (int o = 0; o < objectCount; ++o) {
    int faceCount = 0;
    face* faces = descriptorRecords<face>(*table, objects[o].faces(), faceCount);
    if (!faces) continue;
    faceCount = std::min<int>(faceCount, objects[o].faceCount());
    uint8_t flags = objects[o].flags();
    if (objects[o].name().starts_with("*")) flags = static_cast<uint8_t>((flags | 0x02) & ~0x04);
    flags &= static_cast<uint8_t>(~kObjectTransparent);
    for (int f = 0; f < faceCount; ++f) {
      const int m = faces[f].material();
      if (m < known) {
        if ((materials[m].flags() & kMtlAlpha) || materials[m].transparency()) flags |= kObjectTransparent;
        continue;
      }
      if (defaultMaterial < 0) defaultMaterial = AddDefaultMaterial();
      faces[f].SetMaterial(static_cast<uint8_t>(defaultMaterial));
    }
    objects[o].SetFlags(flags);
  }
}

int SceneTables::InsertMaterials(int position, int n) {
  int first = kNone;
  if (table->slotIndex(kSlotMaterials) == kNone) {
    // A scene without materials gets its array now.
    if (defineSlotArray(*table, kSlotMaterials, static_cast<uint32_t>(n), sizeof(CMtl), kDskMaterial) != kNone) first = 0;
  } else {
    first = table->Insert(table->slotIndex(kSlotMaterials), sizeof(CMtl), position, static_cast<uint32_t>(n));
  }
  Refresh();
  if (first == kNone || !materials) return -1;
  for (int i = first; i < first + n && i < materialCount; ++i) materials[i].Reset();
  return first;
}

int SceneTables::AddDefaultMaterial() {
  traceLog("Insert Material %s\n", "<Default>");
  Refresh();
  const int index = InsertMaterials(materialCount > 0 ? materialCount - 1 : 0, 1);
  if (index < 0) return 0;
  materials[index].SetName("<Default>");
  materials[index].SetWidth(1);
  materials[index].SetHeight(256);
  return index;
}
