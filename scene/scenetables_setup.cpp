// SceneTables: construction, the cached record blocks and the node transforms.
#include "scene/slotrecords.h"
#include "scene/scenetables.h"

SceneTables::SceneTables(CDskTbl* scene) : table(scene) {
  EnsureNodeTransforms();
  Refresh();
}

void SceneTables::Refresh() {
  transforms = slotRecords<NodeTransform>(*table, kSlotTransforms, transformCount);
  nodes = slotRecords<node>(*table, kSlotNodes, nodeCount);
  objects = slotRecords<object>(*table, kSlotObjects, objectCount);
  cameras = slotRecords<camera>(*table, kSlotCameras, cameraCount);
  lights = slotRecords<light>(*table, kSlotLights, lightCount);
  materials = slotRecords<CMtl>(*table, kSlotMaterials, materialCount);
}

void SceneTables::EnsureNodeTransforms() {
  const int count = slotCount<node>(*table, kSlotNodes);
  if (count == 0 || table->SlotPresent(kSlotTransforms)) return;
  const uint16_t d = defineSlotArray(*table, kSlotTransforms, static_cast<uint32_t>(count), sizeof(NodeTransform),
                                     kDskNodeTransform);
  if (d == kNone) return;
  if (DskDescriptor* descriptor = table->Descriptor(d))
    descriptor->SetFlags(static_cast<uint16_t>(descriptor->flags() | kDescNotStored));
  int held = 0;
  NodeTransform* xf = descriptorRecords<NodeTransform>(*table, d, held);
  for (int i = 0; i < held; ++i) xf[i].Reset();
  Refresh();
}
