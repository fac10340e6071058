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

// True when index is set but names no descriptor that the file defined.
bool namesNoDescriptor(const CDskTbl& table, uint16_t index) {
  if (index == kNone) return false;
  const DskDescriptor* d = index < table.descriptorCount() ? table.Descriptor(index) : nullptr;
  return !d || d->type() == 0;
}

// A slot that names no descriptor of the file names none at all.
void dropAbsentSlots(CDskTbl& table) {
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (namesNoDescriptor(table, table.slotIndex(slot))) table.SetSlotIndex(slot, kNone);
}

// Likewise a node's key arrays: a reference beyond the file's descriptors would name
// whatever the table adds there next (a save adds its settings), and the node would
// gain a track of foreign bytes.
void dropAbsentKeyArrays(CDskTbl& table) {
  int count = 0;
  node* nodes = slotRecords<node>(table, kSlotNodes, count);
  for (int i = 0; i < count; ++i) {
    if (namesNoDescriptor(table, nodes[i].matrixKeys())) nodes[i].SetMatrixKeys(kNone);
    if (namesNoDescriptor(table, nodes[i].hideKeys())) nodes[i].SetHideKeys(kNone);
  }
}

void clearSlot(CDskTbl& table, int slot) {
  table.Clear(table.slotIndex(slot));
  table.SetSlotIndex(slot, kNone);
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
  table.SyncViewState(1);
  table.SyncSettings(1);
  dropAbsentSlots(table);
  dropAbsentKeyArrays(table);
  clearSlot(table, kSlotTransforms);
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
  CQXRExt ext;
  ext.Attach(&table);
  ext.Replay();
  clearSlot(table, kSlotExtension);
  return true;
}

void SwapTables(CDskTbl& a, CDskTbl& b) {
  unsigned char header[sizeof(CDskTbl)];
  std::memcpy(header, static_cast<void*>(&a), sizeof header);
  std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof header);
  std::memcpy(static_cast<void*>(&b), header, sizeof header);
}
