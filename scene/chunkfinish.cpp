// The steps that complete a table read from a chunk file, and RepairFog.
#include <cmath>
#include <cstring>

#include "core/trace.h"
#include "include/littleendian.h"
#include "scene/chunkfile.h"
#include "scene/chunkload.h"
#include "scene/dsktbl.h"
#include "scene/qxrext.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"

namespace {

constexpr uint32_t kOldEnvironmentBytes = 36;
constexpr color kDefaultAmbient{30, 30, 30};

// The type of the array at index (the low byte of its DskType); 0 when the index names
// no descriptor that the file defined.
uint16_t typeAt(const CDskTbl& table, uint16_t index) {
  const DskDescriptor* d = index < table.descriptorCount() ? table.Descriptor(index) : nullptr;
  return d ? d->type() & 0xFF : 0;
}

// The DskType of each well-known slot's array (the materials take older files' records
// too); the slots not listed (reserved, the legacy ambient colour) take any.
constexpr struct {
  int slot;
  uint16_t type;
} kSlotTypes[] = {
    {kSlotDirectory, kDskIdPairs},      {kSlotViewState, kDskIdPairs},    {kSlotCameras, kDskCamera},
    {kSlotObjects, kDskObject},         {kSlotNodes, kDskNode},           {kSlotTransforms, kDskNodeTransform},
    {kSlotStrips, kDskStrip},           {kSlotLights, kDskLight},         {kSlotMaterials, kDskMaterial},
    {kSlotMaterials, kDskOldMaterial},  {kSlotViewRecords, kDskViewRecord}, {kSlotFrameRange, kDskFrameRange},
    {kSlotPalette, kDskPalette},        {kSlotEnvironment, kDskEnvironment}, {kSlotSettings, kDskIdValues},
    {kSlotExtension, kDskExtension},
};

bool slotTakesType(int slot, uint16_t type) {
  bool listed = false;
  for (const auto& e : kSlotTypes) {
    if (e.slot != slot) continue;
    if (e.type == type) return true;
    listed = true;
  }
  return !listed;
}

// A slot that names no descriptor of the file names none at all; nor does one that names
// an array of another kind (a file's directory may give the strips the node array: the
// load would write block handles into the nodes, the evaluator read nodes as strips).
void dropAbsentSlots(CDskTbl& table) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const uint16_t index = table.slotIndex(slot);
    if (index == kNone) continue;
    const uint16_t type = typeAt(table, index);
    if (type == 0 || !slotTakesType(slot, type)) table.SetSlotIndex(slot, kNone);
  }
}

// True when index is set and names no array of the given type.
bool namesNoArrayOf(const CDskTbl& table, uint16_t index, uint16_t type) {
  return index != kNone && typeAt(table, index) != type;
}

// Likewise a node's key arrays: a reference beyond the file's descriptors would name
// whatever the table adds there next (a save adds its settings), one to an array of
// another kind (the directory, say) what a save rewrites there, and the node would gain
// a track of foreign bytes.
void dropAbsentKeyArrays(CDskTbl& table) {
  int count = 0;
  node* nodes = slotRecords<node>(table, kSlotNodes, count);
  for (int i = 0; i < count; ++i) {
    if (namesNoArrayOf(table, nodes[i].matrixKeys(), kDskMatrixKeys)) nodes[i].SetMatrixKeys(kNone);
    if (namesNoArrayOf(table, nodes[i].hideKeys(), kDskHideKeys)) nodes[i].SetHideKeys(kNone);
  }
}

// Clears the array of a slot when it is of the slot's type (a file's directory may name
// any descriptor for a slot, the directory itself or the nodes among them: those stay);
// the slot names none afterwards. When the array was the last descriptor, the count of
// descriptors in use shrinks to what is still defined: the array made again in its place
// (the evaluator's transforms) then takes the same index, and a scene saved and loaded
// again keeps its descriptors where they were instead of moving one place up each time.
void clearSlot(CDskTbl& table, int slot, uint16_t type) {
  const uint16_t index = table.slotIndex(slot);
  const DskDescriptor* d = table.Descriptor(index);
  if (d && (d->type() & 0xFF) == type) table.Clear(index);
  table.SetSlotIndex(slot, kNone);
  uint16_t count = table.descriptorCount();
  for (; count > 0; --count) {
    const DskDescriptor* d = table.Descriptor(static_cast<uint16_t>(count - 1));
    if (!d || d->type() != 0 || d->count() != 0 || d->bytes() != 0) break;
  }
  table.SetDescriptorCount(count);
}

void brightenAmbient(CDskTbl& table) {
  SceneSettings settings = table.settings();
  const float f = settings.floatValue(SceneSettings::kAmbientBrightening);
  if (environment* env = table.SlotRecords<environment>(kSlotEnvironment)) {
    color a = env->ambient();
    for (uint8_t* c : {&a.r, &a.g, &a.b}) *c = colourChannel(*c + f * (255.0f - *c));
    env->SetAmbient(a);
  }
  settings.SetFloat(SceneSettings::kAmbientBrightening, 0.0f);
  table.SetSettings(settings);
}

void importTextures(CDskTbl& table, const char* loadedPath) {
  const uint32_t count = table.SlotCount(kSlotMaterials);
  for (uint32_t i = 0; i < count; ++i) {
    CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
    if (!m) return;
    const uint32_t flags = m[i].flags();
    const uint16_t blockIndex = m[i].textureBlock();
    if (flags & kMtlReadImageFiles) table.ImportTextures(loadedPath, static_cast<uint16_t>(i), nullptr);
    if ((flags & kMtlReadTextureBlock) && blockIndex != 0 && blockIndex != kNone)
      if (TextureBlock* block = table.Records<TextureBlock>(blockIndex))
        table.ImportTextures(loadedPath, static_cast<uint16_t>(i), block);
    m = table.SlotRecords<CMtl>(kSlotMaterials);
    if (m) m[i].SetFlags(m[i].flags() & ~(kMtlReadImageFiles | kMtlReadTextureBlock));
  }
}

void linkStripsAndCurrentNode(CDskTbl& table) {
  ViewState view = table.viewState();
  if (view.currentNode() == kNone) view.SetCurrentNode(0);
  table.SetViewState(view);
  int count = 0;
  strip* strips = slotRecords<strip>(table, kSlotStrips, count);
  for (int i = 0; i < count; ++i) {
    const uint16_t heights = strips[i].heights();
    const DskDescriptor* d = table.Present(heights) ? table.Descriptor(heights) : nullptr;
    strips[i].SetHeightBlock(d && table.Block(heights) ? d->block() : 0);
  }
}

// The evaluator's preparation: every node gets its transform back, its local matrix from
// its first matrix key, and cameras and lights their nodes' type indices.
void prepareForEvaluation(CDskTbl& table) {
  SceneTables tables(&table);
  tables.ResetLocalMatrices();
  tables.FixupIndices();
}

}  // namespace

uint8_t colourChannel(float value) {
  if (std::isnan(value) || value <= 0.0f) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}

int CDskTbl::RepairFog() {
  const uint16_t index = slotIndex(kSlotEnvironment);
  const uint32_t bytes = Present(index) ? Descriptor(index)->bytes() : 0;
  const uint8_t* old = Block(index);
  if (bytes == sizeof(environment) && old) return 1;
  if (bytes != 0 && (bytes != kOldEnvironmentBytes || !old)) return 0;
  float start = 0.0f, end = 0.0f, rgb[3] = {0.0f, 0.0f, 0.0f};
  uint32_t fogWord = 0;
  if (old) {
    fogWord = lv::getLe32(old);
    std::memcpy(&start, old + 4, 4);
    std::memcpy(&end, old + 8, 4);
    std::memcpy(rgb, old + 12, 12);
  }
  color ambient = kDefaultAmbient;
  const uint16_t legacy = slotIndex(kSlotLegacyAmbient);
  if (const uint8_t* a = Block(legacy); a && Descriptor(legacy)->bytes() >= 3) ambient = color{a[0], a[1], a[2]};
  const uint16_t d = defineSlotArray(*this, kSlotEnvironment, 1, sizeof(environment), kDskEnvironment);
  environment* env = Records<environment>(d);
  if (!env) return 0;
  env->SetFogMode(1);
  env->SetFogStart(start);
  env->SetFogEnd(end);
  env->SetFogColour(color{colourChannel(rgb[0] * 255.0f), colourChannel(rgb[1] * 255.0f), colourChannel(rgb[2] * 255.0f)});
  env->SetAmbient(ambient);
  SceneSettings values = settings();
  values.SetInt(SceneSettings::kFogOn, fogWord == 1 ? 1 : 0);
  SetSettings(values);
  return 1;
}

bool CompleteLoadedTable(CDskTbl& table, const char* loadedPath, std::string& failure) {
  if (!table.SlotPresent(kSlotDirectory) || !table.SyncDirectory(1)) {
    failure = "Obsolette Base Format!";
    return false;
  }
  dropAbsentSlots(table);
  table.SyncViewState(1);
  table.SyncSettings(1);
  dropAbsentKeyArrays(table);
  clearSlot(table, kSlotTransforms, kDskNodeTransform);
  const DskDescriptor* materials = table.Descriptor(table.slotIndex(kSlotMaterials));
  if (materials && (materials->type() & 0xFF) == kDskOldMaterial && !table.UpgradeMaterials()) return false;
  if (!table.RepairFog()) {
    failure = "Can't repair Fog";
    return false;
  }
  brightenAmbient(table);
  importTextures(table, loadedPath);
  linkStripsAndCurrentNode(table);
  if (table.SlotPresent(kSlotObjects)) table.SortFaces();
  if (table.SlotPresent(kSlotNodes)) MarkSpecialNodes(table, 0, 0);
  prepareForEvaluation(table);
  const DskDescriptor* extension = table.Descriptor(table.slotIndex(kSlotExtension));
  if (extension && (extension->type() & 0xFF) == kDskExtension) {
    CQXRExt ext;
    ext.Attach(&table);
    ext.Replay();
  }
  clearSlot(table, kSlotExtension, kDskExtension);
  return true;
}

void SwapTables(CDskTbl& a, CDskTbl& b) {
  unsigned char header[sizeof(CDskTbl)];
  std::memcpy(header, static_cast<void*>(&a), sizeof header);
  std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof header);
  std::memcpy(static_cast<void*>(&b), header, sizeof header);
}
