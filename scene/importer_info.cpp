// The importer's counts ("INFO"), current selections ("CURRENT"), environment and
// material attributes.
#include <cmath>
#include <cstring>

#include "core/trace.h"
#include "platform/paths.h"
#include "scene/importer.h"
#include "scene/importer_path.h"
#include "scene/importer_reader.h"
#include "scene/slotrecords.h"

namespace {
bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Indices between records are 16-bit with 0xFFFF for none, so no kind of record may
// reach 0xFFFF records.
constexpr int kMaxRecords = 0xFFFE;
}  // namespace

bool CImpQXR::makeRecords(int slot, Range& range, int n, uint32_t elementSize, uint16_t type) {
  if (n < 0 || range.first + n > kMaxRecords) {
    traceLog("CImpQXR:: wrong record count %d\n", n);
    return false;
  }
  uint16_t descriptor = kNone;
  if (range.first == 0)
    descriptor = defineSlotArray(*table_, slot, static_cast<uint32_t>(n), elementSize, type);
  else if (n == 0 || table_->Insert(table_->slotIndex(slot), elementSize, range.first, static_cast<uint32_t>(n)) != kNone)
    descriptor = table_->slotIndex(slot);
  if (descriptor == kNone) {
    traceLog("CImpQXR:: can't make %d records of type %#x\n", n, type);
    return false;
  }
  range.end = static_cast<int>(table_->Count(descriptor));
  return true;
}

void CImpQXR::info(const char* kind, PayloadReader& in) {
  int n = in.readShort();
  if (is(kind, "MATERIAL"))
    infoMaterials(in, n);
  else if (is(kind, "LIGHT"))
    infoLights(in, n);
  else if (is(kind, "OBJECT"))
    infoObjects(n);
  else if (is(kind, "NODE"))
    infoNodes(in, n);
  else if (is(kind, "CAMERA"))
    infoCameras(in, n);
  else if (is(kind, "TRACK")) {
    FrameRange* range = slotRecord<FrameRange>(*table_, kSlotFrameRange, 0);
    if (n < 0)
      traceLog("CImpQXR:: wrong frame count %d\n", n);
    else if (range)
      range->SetFrameCount(static_cast<uint16_t>(n));
  }
}

void CImpQXR::infoMaterials(PayloadReader& in, int n) {
  // A new array holds the background as well; a merge inserts before it.
  const int added = materials_.first == 0 ? n + 1 : n;
  if (n < 0 || !makeRecords(kSlotMaterials, materials_, added, sizeof(CMtl), kDskMaterial)) return;
  materials_.end -= 1;  // the end index is the background's index
  int count = 0;
  CMtl* materials = slotRecords<CMtl>(*table_, kSlotMaterials, count);
  texturePaths_.assign(static_cast<size_t>(count), std::string());
  for (int i = materials_.first; i < materials_.end && materials; ++i) {
    materials[i].Reset();
    materials[i].SetName(in.readName());
  }
  if (materials_.first == 0 && materials) {
    CMtl& background = materials[materials_.end];
    background.Reset();
    background.SetDiffuse(color{150, 150, 150});
    background.SetFlags(background.flags() | kMtlBackground);
  }
}

void CImpQXR::infoLights(PayloadReader& in, int n) {
  if (!makeRecords(kSlotLights, lights_, n, sizeof(light), kDskLight)) return;
  int count = 0;
  light* lights = slotRecords<light>(*table_, kSlotLights, count);
  for (int i = lights_.first; i < lights_.end && lights; ++i) {
    lights[i].Reset();
    lights[i].SetFlags(kLightOn);
    lights[i].SetName(in.readName());
  }
}

void CImpQXR::infoObjects(int n) {
  if (!makeRecords(kSlotObjects, objects_, n, sizeof(object), kDskObject)) return;
  int count = 0;
  object* objects = slotRecords<object>(*table_, kSlotObjects, count);
  for (int i = objects_.first; i < objects_.end && objects; ++i) objects[i].Reset();
}

void CImpQXR::infoCameras(PayloadReader& in, int n) {
  if (!makeRecords(kSlotCameras, cameras_, n, sizeof(camera), kDskCamera)) return;
  int count = 0;
  camera* cameras = slotRecords<camera>(*table_, kSlotCameras, count);
  for (int i = cameras_.first; i < cameras_.end && cameras; ++i) {
    // Only the field of view and the links are set here; the fog distances wait for
    // the node that takes the camera.
    std::memset(static_cast<void*>(&cameras[i]), 0, sizeof(camera));
    cameras[i].SetFov(45.0f);
    cameras[i].SetNode(kNone);
    cameras[i].SetTargetNode(kNone);
    cameras[i].SetName(in.readName());
  }
}

void CImpQXR::infoNodes(PayloadReader& in, int n) {
  Range transforms = nodes_;
  if (!makeRecords(kSlotNodes, nodes_, n, sizeof(node), kDskNode)) return;
  // The transforms follow the nodes one for one; a merge base without them gets a
  // whole new array.
  if (!table_->SlotPresent(kSlotTransforms)) transforms.first = 0;
  const int transformCount = transforms.first == 0 ? nodes_.end : n;
  if (!makeRecords(kSlotTransforms, transforms, transformCount, sizeof(NodeTransform), kDskNodeTransform)) return;
  if (DskDescriptor* d = table_->Descriptor(table_->slotIndex(kSlotTransforms)))
    d->SetFlags(static_cast<uint16_t>(d->flags() | kDescNotStored));

  rotationTracks_.assign(static_cast<size_t>(nodes_.end), {});
  translationTracks_.assign(static_cast<size_t>(nodes_.end), {});
  scaleTracks_.assign(static_cast<size_t>(nodes_.end), {});
  int count = 0, transformsHeld = 0;
  node* nodes = slotRecords<node>(*table_, kSlotNodes, count);
  NodeTransform* xf = slotRecords<NodeTransform>(*table_, kSlotTransforms, transformsHeld);
  for (int i = nodes_.first; i < nodes_.end && nodes; ++i) {
    nodes[i].Reset();
    nodes[i].SetName(in.readName());
  }
  for (int i = transforms.first; i < transformsHeld && xf; ++i) xf[i].Reset();
}

void CImpQXR::currentMessage(const char* what, PayloadReader& in) {
  ViewState view = table_->viewState();
  if (is(what, "NODE")) {
    view.SetCurrentNode(static_cast<uint16_t>(FindNode(in.readName(), 0)));
  } else if (is(what, "CAMERA")) {
    view.SetCurrentCamera(static_cast<uint16_t>(FindNode(in.readName(), 0)));
  } else if (is(what, "FRAME")) {
    const float frame = static_cast<float>(in.readShort());
    if (FrameRange* range = slotRecord<FrameRange>(*table_, kSlotFrameRange, 0)) range->SetCurrent(frame);
  }
  table_->SetViewState(view);
}

void CImpQXR::environmentMessage(const char* what, PayloadReader& in) {
  if (is(what, "AMBIENT")) {
    const color ambient = ReadColor(in);
    if (environment* env = slotRecord<environment>(*table_, kSlotEnvironment, 0)) env->SetAmbient(ambient);
  } else if (is(what, "DIFFUSE")) {
    const color diffuse = ReadColor(in);
    if (CMtl* background = slotRecord<CMtl>(*table_, kSlotMaterials, materialBackground()))
      background->SetDiffuse(diffuse);
  } else if (is(what, "MAP")) {
    SetMaterialMap(materialBackground(), in);
  }
}

void CImpQXR::materialMessage(PayloadReader& in) {
  MessagePath& path = *bus->currentPath;
  // The material name is every component between "MATERIAL" and the attribute, so
  // names with dots are found as nodes are.
  std::string name = joinComponents(path, 2, path.count() - 1);
  int index = FindMaterial(name.c_str(), -1);
  if (index < 0) {
    traceLog("CImpQXR:: can't find mtl name %s\n", name.c_str());
    return;
  }
  currentMaterial_ = index;
  const char* attribute = path.getComponent(0, 2);
  if (is(attribute, "MAPNAME")) {
    SetMaterialMap(index, in);
    return;
  }
  CMtl* m = slotRecord<CMtl>(*table_, kSlotMaterials, index);
  uint32_t flags = m->flags();
  if (is(attribute, "AMBIENT"))
    m->SetAmbient(ReadColor(in));
  else if (is(attribute, "DIFFUSE"))
    m->SetDiffuse(ReadColor(in));
  else if (is(attribute, "SPECULAR"))
    m->SetSpecular(ReadColor(in));
  else if (is(attribute, "SELF"))
    m->SetSelfIllumination(static_cast<uint8_t>(in.readChar()));
  else if (is(attribute, "POWER"))
    m->SetPower(static_cast<uint8_t>(in.readChar()));
  else if (is(attribute, "REFLECT"))
    flags = in.readChar() > 0 ? flags | kMtlReflection : flags & ~kMtlReflection;
  else if (is(attribute, "ALPHA"))
    flags |= kMtlAlpha;
  else if (is(attribute, "TRANSP"))
    // Rounded, so that a percentage written as t x 255 / 100 reads back unchanged.
    m->SetTransparency(static_cast<uint8_t>((in.readChar() * 100 + 127) / 255));
  else if (is(attribute, "ROTATE")) {
    // Whole quarter turns of the truncated angle, computed without an integer
    // conversion that a huge or invalid angle would overflow.
    double turns = std::trunc(static_cast<double>(in.readFloat()) / 90.0);
    int quarter = std::isfinite(turns) ? static_cast<int>(std::fmod(turns, 4.0)) & 3 : 0;
    flags = (flags & ~kMtlTurnsMask) | (static_cast<uint32_t>(quarter) << kMtlTurnsShift);
  } else if (is(attribute, "FRAMES"))
    m->SetFrameCount(static_cast<uint16_t>(in.readInt()));
  m->SetFlags(flags);
}

void CImpQXR::SetMaterialMap(int index, PayloadReader& in) {
  const std::string path = in.readName();
  CMtl* m = slotRecord<CMtl>(*table_, kSlotMaterials, index);
  if (!m) return;
  const std::string normal = lv::normalizePath(path);
  m->SetMapName(lv::fileTitleOf(normal));
  m->SetMapExtension(lv::extensionOf(normal));
  const size_t count = static_cast<size_t>(slotCount<CMtl>(*table_, kSlotMaterials));
  if (texturePaths_.size() < count) texturePaths_.resize(count);
  texturePaths_[static_cast<size_t>(index)] = path;
  uint32_t flags = m->flags() | kMtlMap;
  flags = index == materialBackground() ? flags | kMtlBackground : flags & ~kMtlBackground;
  m->SetFlags(flags);
}
