// The importer stream: dispatch of "DATA" and "PORT" messages, and the configuration
// messages that start, merge and finish a scene table.
#include "scene/importer.h"

#include <algorithm>
#include <cstring>

#include "core/trace.h"
#include "platform/handles.h"
#include "scene/importer_reader.h"
#include "scene/slotrecords.h"
#include "scene/nodelinks.h"
#include "scene/scenetables.h"

namespace {

// The scene that every merge starts from: a copy of the scene that was current at
// the first merge after a "START". Process-wide, like the flag that turns every
// merge into a start once a merge found no scene.
CDskTbl* mergeBase = nullptr;
int mergeRestart = 0;
CImpQXR::CurrentTableFn currentTableSource = nullptr;

void freeMergeBase() {
  if (!mergeBase) return;
  mergeBase->Free();
  delete mergeBase;
  mergeBase = nullptr;
}

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

CDskTbl* currentSceneOf(uint32_t handedOver) {
  if (currentTableSource) return currentTableSource();
  return lv::resolveHandle<CDskTbl>(handedOver, LV_HANDLE_SCENE_TABLE);
}

void setViewSelection(CDskTbl& table, uint16_t camera, uint16_t node) {
  ViewState view = table.viewState();
  view.SetCurrentCamera(camera);
  view.SetCurrentNode(node);
  table.SetViewState(view);
}

}  // namespace

CImpQXR::CImpQXR() = default;

CImpQXR::~CImpQXR() {
  freeMergeBase();
  discardOwnTable();
}

// A table still being built was never handed over: it is ours to free. (The document
// owns every table handed over and frees it when the next one arrives.)
void CImpQXR::discardOwnTable() {
  if (building_ && table_) {
    table_->Free();
    delete table_;
  }
  table_ = nullptr;
  building_ = 0;
}

// The merge base now holds the scene, so the table handed over last gives up its
// contents: a merge holds two copies of the scene, not three. Its receiver keeps the
// emptied table until the merged one arrives; a table already gone is left alone.
void CImpQXR::freeHandedOverContents() {
  if (CDskTbl* previous = lv::resolveHandle<CDskTbl>(handedOver_, LV_HANDLE_SCENE_TABLE)) previous->Free();
}

void CImpQXR::setCurrentTableSource(CurrentTableFn source) { currentTableSource = source; }

int CImpQXR::handleMessage() {
  MessagePath* path = bus->currentPath;
  const char* stream = path->getComponent(0, 1);
  const bool data = is(stream, "DATA");
  if (!data && !is(stream, "PORT")) return 0;
  // Records without payload only open contexts for the paths that follow.
  if (bus->messageSize() == 0) return 1;
  if (path->count() < 2) return 0;

  PayloadReader in(*bus);
  if (!data) {
    portMessage(in);
    return 0;
  }
  const char* group = path->getComponent(1, 1);
  if (is(group, "CFG")) {
    configure(in);
    return 0;
  }
  if (!building_ || !table_) return 0;

  if (is(group, "INFO"))
    info(path->getComponent(2, 1), in);
  else if (is(group, "CURRENT"))
    currentMessage(path->getComponent(2, 1), in);
  else if (is(group, "ENVIRONMENT"))
    environmentMessage(path->getComponent(2, 1), in);
  else if (is(group, "MATERIAL"))
    materialMessage(in);
  else if (is(group, "NODE"))
    nodeMessage(in);
  else
    traceLog("CImpQXR:: unknown tag '%s'\n", path->getComponent(0, 2));
  return 0;
}

void CImpQXR::configure(PayloadReader& in) {
  const char* command = in.readName();
  if (is(command, "START")) {
    mergeRestart = 0;
    freeMergeBase();
    start();
  } else if (is(command, "MERGE")) {
    merge();
  } else if (is(command, "FINISH")) {
    finish();
  }
}

void CImpQXR::resetState() {
  cameras_ = objects_ = nodes_ = lights_ = materials_ = Range{};
  nextCamera_ = nextLight_ = nextObject_ = 0;
  currentNode_ = currentCamera_ = currentLight_ = currentObject_ = currentMaterial_ = -1;
  rotationTracks_.clear();
  translationTracks_.clear();
  scaleTracks_.clear();
  texturePaths_.clear();
}

void CImpQXR::start() {
  discardOwnTable();
  table_ = new CDskTbl;
  table_->Create(8192, 8192);
  table_->SetSlotIndex(kSlotStrips, table_->Add(0, sizeof(strip), kDskStrip));
  table_->SetSlotIndex(kSlotEnvironment, table_->Add(1, sizeof(environment), kDskEnvironment));
  table_->SetSlotIndex(kSlotFrameRange, table_->Add(1, sizeof(FrameRange), kDskFrameRange));
  if (FrameRange* range = slotRecord<FrameRange>(*table_, kSlotFrameRange, 0)) range->Reset();
  setViewSelection(*table_, kNone, kNone);
  resetState();
  building_ = 1;
}

void CImpQXR::merge() {
  CDskTbl* current = currentSceneOf(handedOver_);
  if (mergeRestart || (!current && !mergeBase)) {
    mergeRestart = 1;
    start();
    return;
  }
  if (!mergeBase) {
    mergeBase = new CDskTbl;
    mergeBase->Create(8192, 8192);
    if (!mergeBase->Copy(*current)) {
      traceLog("CImpQXR:: can't copy the current scene for a merge\n");
      freeMergeBase();
      mergeRestart = 1;
      start();
      return;
    }
  }
  freeHandedOverContents();
  discardOwnTable();
  table_ = new CDskTbl;
  table_->Create(8192, 8192);
  if (!table_->Copy(*mergeBase)) {
    traceLog("CImpQXR:: can't copy the merge base\n");
    building_ = 1;
    discardOwnTable();
    return;
  }
  resetState();
  beginStreamAt(*table_);
  setViewSelection(*table_, kNone, kNone);
  building_ = 1;
}

// After a merge copy: the stream's records go behind the base scene's (materials
// before the background, which stays last).
void CImpQXR::beginStreamAt(const CDskTbl& base) {
  cameras_.first = cameras_.end = slotCount<camera>(base, kSlotCameras);
  objects_.first = objects_.end = slotCount<object>(base, kSlotObjects);
  nodes_.first = nodes_.end = slotCount<node>(base, kSlotNodes);
  lights_.first = lights_.end = slotCount<light>(base, kSlotLights);
  const int materials = slotCount<CMtl>(base, kSlotMaterials);
  materials_.first = materials_.end = materials > 0 ? materials - 1 : 0;
  nextCamera_ = cameras_.first;
  nextLight_ = lights_.first;
  nextObject_ = objects_.first;
  rotationTracks_.resize(static_cast<size_t>(nodes_.end));
  translationTracks_.resize(static_cast<size_t>(nodes_.end));
  scaleTracks_.resize(static_cast<size_t>(nodes_.end));
  texturePaths_.resize(static_cast<size_t>(materials));
}

void CImpQXR::finish() {
  if (!building_ || !table_) {
    traceLog("CImpQXR:: FINISH while no scene is being imported, ignored\n");
    return;
  }
  if (lights_.end == 0 && table_->slotIndex(kSlotLights) == kNone)
    table_->SetSlotIndex(kSlotLights, table_->Add(0, sizeof(light), kDskLight));
  if (FrameRange* range = slotRecord<FrameRange>(*table_, kSlotFrameRange, 0))
    range->SetLast(range->frameCount() ? static_cast<uint16_t>(range->frameCount() - 1) : 0);
  finishNodes();
  buildNormals();
  loadTextures();
  table_->SyncViewState(0);
  table_->SyncDirectory(0);
  if (table_->SlotPresent(kSlotObjects)) table_->SortFaces();
  if (table_->SlotPresent(kSlotNodes)) MarkSpecialNodes(*table_, 0, 0);
  SceneTables scene(table_);
  scene.FixupIndices();
  convertCurrentCamera();
  addViewRecord();
  handOver();
}

void CImpQXR::handOver() {
  handedOver_ = lvHandleCreate(table_, LV_HANDLE_SCENE_TABLE);
  bus->writePath(":MAIN.ATTACH");
  bus->writeInt(static_cast<int>(handedOver_));
  bus->writePath(":FILE.CLOSE");
  bus->writeInt(1);
  // The table belongs to its receiver now; the importer keeps only its handle.
  table_ = nullptr;
  building_ = 0;
  resetState();
}

int CImpQXR::frameCount() const {
  const FrameRange* range = slotRecord<FrameRange>(*table_, kSlotFrameRange, 0);
  return range ? range->frameCount() : 1;
}

int CImpQXR::FindNode(const char* name, int fallback) const {
  int count = 0;
  const node* nodes = slotRecords<node>(*table_, kSlotNodes, count);
  // Names were cut to their field when they were stored; look them up the same way.
  const std::string wanted(name, strnlen(name, sizeof(node::name_) - 1));
  const int end = std::min(nodes_.end, count);
  for (int i = nodes_.first; i < end; ++i)
    if (nodes[i].name() == wanted) return i;
  return fallback;
}

int CImpQXR::FindMaterial(const char* name, int fallback) const {
  int count = 0;
  const CMtl* materials = slotRecords<CMtl>(*table_, kSlotMaterials, count);
  const std::string wanted(name, strnlen(name, sizeof(CMtl::name_) - 1));
  const int end = std::min(materials_.end, count);
  for (int i = materials_.first; i < end; ++i)
    if (materials[i].name() == wanted) return i;
  return fallback;
}

color CImpQXR::ReadColor(PayloadReader& in) {
  const uint32_t v = static_cast<uint32_t>(in.readInt());
  return color{static_cast<uint8_t>((v >> 16) & 255), static_cast<uint8_t>((v >> 8) & 255), static_cast<uint8_t>(v & 255)};
}
