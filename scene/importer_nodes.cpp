// The importer's node records: lookup by name, type, hierarchy, transforms, tracks,
// hidden state and locks. Meshes are in importer_mesh.cpp.
#include <cstring>

#include "core/trace.h"
#include "scene/importer.h"
#include "scene/importer_path.h"
#include "scene/importer_reader.h"
#include "scene/slotrecords.h"

namespace {
bool is(const std::string& a, const char* b) { return a == b; }

CVector readVector(PayloadReader& in) {
  const float x = in.readFloat(), y = in.readFloat(), z = in.readFloat();
  return CVector(x, y, z);
}
}  // namespace

bool CImpQXR::lookUpNode(std::string& name, std::string& attribute, bool& lock) {
  MessagePath& path = *bus->currentPath;
  const int count = path.count();
  attribute = path.getComponent(0, 2);
  lock = count >= 4 && std::strcmp(path.getComponent(1, 2), "LOCK") == 0;
  name = joinComponents(path, 2, lock ? count - 2 : count - 1);
  // Nothing selected by an earlier node may be acted on for this one.
  currentNode_ = currentCamera_ = currentLight_ = currentObject_ = -1;
  int index = FindNode(name.c_str(), -1);
  if (index < 0) {
    traceLog("CImpQXR:: can't find node name %s\n", name.c_str());
    return false;
  }
  currentNode_ = index;
  const node* n = slotRecord<node>(*table_, kSlotNodes, index);
  const int type = n->type();
  if (type == kNodeObject) {
    const int objectIndex = n->typeIndex();
    if (objectIndex >= objects_.first && objectIndex < objects_.end) currentObject_ = objectIndex;
  } else if (type == kNodeCamera) {
    // Cameras and lights know their node; the node learns its index only at FINISH.
    for (int i = cameras_.first; i < cameras_.end; ++i)
      if (const camera* c = slotRecord<camera>(*table_, kSlotCameras, i); c && c->node() == currentNode_)
        currentCamera_ = i;
  } else if (type == kNodeLight) {
    for (int i = lights_.first; i < lights_.end; ++i)
      if (const light* l = slotRecord<light>(*table_, kSlotLights, i); l && l->node() == currentNode_)
        currentLight_ = i;
  }
  return true;
}

void CImpQXR::nodeMessage(PayloadReader& in) {
  std::string name, attribute;
  bool lock = false;
  if (!lookUpNode(name, attribute, lock)) return;
  node* n = slotRecord<node>(*table_, kSlotNodes, currentNode_);
  NodeTransform* xf = slotRecord<NodeTransform>(*table_, kSlotTransforms, currentNode_);
  if (lock) {
    nodeLock(attribute, in);
  } else if (is(attribute, "TYPE")) {
    nodeType(in);
  } else if (is(attribute, "TARGET")) {
    nodeTarget(in);
  } else if (is(attribute, "PARENT")) {
    nodeParent(in);
  } else if (is(attribute, "LMAT") || is(attribute, "DMAT") || is(attribute, "POS")) {
    if (xf) nodeMatrices(attribute, in);
  } else if (is(attribute, "TROT") || is(attribute, "TMOV") || is(attribute, "TSCL")) {
    auto& tracks = is(attribute, "TROT") ? rotationTracks_ : is(attribute, "TMOV") ? translationTracks_ : scaleTracks_;
    if (tracks.size() <= static_cast<size_t>(currentNode_)) tracks.resize(static_cast<size_t>(currentNode_) + 1);
    tracks[static_cast<size_t>(currentNode_)] = ReadKeyTrack(in, frameCount());
  } else if (is(attribute, "THIDE")) {
    const int frames = frameCount();
    if (frames <= 0) return;
    const uint16_t keys = defineArray(*table_, n->hideKeys(), static_cast<uint32_t>(frames), 1, kDskHideKeys);
    if (keys == kNone) return;
    n = slotRecord<node>(*table_, kSlotNodes, currentNode_);
    n->SetHideKeys(keys);
    ReadHideTrack(table_->Block(keys), frames, in);
  } else if (is(attribute, "HIDE")) {
    in.readChar();
    n->SetFlags(n->flags() | kNodeHidden);
  } else if (is(attribute, "PIVOT")) {
    n->SetPivot(readVector(in));
  } else if (!nodeLightOrCamera(attribute, in) && !mesh(attribute, in)) {
    traceLog("CImpQXR:: unknown tag 'NODE.%s.%s'\n", name.c_str(), attribute.c_str());
  }
}

void CImpQXR::nodeLock(const std::string& attribute, PayloadReader& in) {
  const int shift = is(attribute, "POS") ? 16 : is(attribute, "ROT") ? 19 : is(attribute, "SCL") ? 22 : -1;
  if (shift < 0) return;
  node* n = slotRecord<node>(*table_, kSlotNodes, currentNode_);
  n->SetFlags(n->flags() | static_cast<uint32_t>(in.readChar() & 7) << shift);
}

void CImpQXR::nodeType(PayloadReader& in) {
  const std::string type = in.readName();
  node* n = slotRecord<node>(*table_, kSlotNodes, currentNode_);
  const int code = type == "DUMMY"    ? kNodeDummy
                   : type == "CAMERA" ? kNodeCamera
                   : type == "OBJECT" ? kNodeObject
                   : type == "LIGHT"  ? kNodeLight
                   : type == "TARGET" ? kNodeCameraTarget
                                      : 0;
  n->SetType(static_cast<uint8_t>(code));
  // A type index belongs to the type that gave it.
  n->SetTypeIndex(kNone);
  currentCamera_ = currentLight_ = currentObject_ = -1;
  const std::string name = n->name();
  const uint16_t self = static_cast<uint16_t>(currentNode_);
  if (code == kNodeCamera && nextCamera_ < cameras_.end) {
    camera* c = slotRecord<camera>(*table_, kSlotCameras, nextCamera_);
    if (!c) return;
    currentCamera_ = nextCamera_++;
    c->SetNode(self);
    c->SetTargetNode(kNone);
    c->SetName(name);
    c->SetNearClip(1.0f);
    c->SetFarClip(0.0f);
    c->SetFogNear(1.0f);
    c->SetFogFar(10000.0f);
    c->SetFlags(0);
  } else if (code == kNodeLight && nextLight_ < lights_.end) {
    light* l = slotRecord<light>(*table_, kSlotLights, nextLight_);
    if (!l) return;
    currentLight_ = nextLight_++;
    l->SetNode(self);
    l->SetTargetNode(kNone);
    l->SetMultiplier(1.0f);
    l->SetFlags(kLightOn);
    l->SetColour(color{255, 255, 255});
    l->SetName(name);
  } else if (code == kNodeObject && nextObject_ < objects_.end) {
    object* o = slotRecord<object>(*table_, kSlotObjects, nextObject_);
    if (!o) return;
    n->SetTypeIndex(static_cast<uint16_t>(nextObject_));
    currentObject_ = nextObject_++;
    o->SetMorphKeys(kNone);
    o->SetName(name);
  }
}

void CImpQXR::nodeTarget(PayloadReader& in) {
  const int target = FindNode(in.readName(), -1);
  const uint16_t value = target < 0 ? kNone : static_cast<uint16_t>(target);
  if (camera* c = slotRecord<camera>(*table_, kSlotCameras, currentCamera_))
    c->SetTargetNode(value);
  else if (light* l = slotRecord<light>(*table_, kSlotLights, currentLight_))
    l->SetTargetNode(value);
}

void CImpQXR::nodeParent(PayloadReader& in) {
  uint16_t links[3];
  for (uint16_t& link : links) {
    const int index = FindNode(in.readName(), -1);
    link = index < 0 ? kNone : static_cast<uint16_t>(index);
  }
  node* n = slotRecord<node>(*table_, kSlotNodes, currentNode_);
  n->SetParent(links[0]);
  n->SetNextSibling(links[1]);
  n->SetFirstChild(links[2]);
}

void CImpQXR::nodeMatrices(const std::string& attribute, PayloadReader& in) {
  NodeTransform* xf = slotRecord<NodeTransform>(*table_, kSlotTransforms, currentNode_);
  matrix m;
  if (is(attribute, "LMAT")) {
    in.readBytes(&m, sizeof m);
    xf->SetLocal(m);
    return;
  }
  if (is(attribute, "DMAT")) {
    in.readBytes(&m, sizeof m);
    xf->SetBaseRotation(m.GetRotation(nullptr));
    xf->SetBasePosition(m.GetColumn(3));
  } else {
    const CVector position = readVector(in), rotation = readVector(in);
    // A record that ends after the rotation (the panorama module writes its correction
    // node and camera so) keeps the unit scale instead of collapsing the node.
    const CVector scale = in.holds(12) ? readVector(in) : CVector(1.0f, 1.0f, 1.0f);
    xf->SetBasePosition(position);
    xf->SetBaseRotation(rotation);
    xf->SetBaseScale(scale);
    m = xf->extra();
    m.SetRotation(rotation.x, rotation.y, rotation.z);
    m.SetTranslation(position);
    m.Scale(scale.x, scale.y, scale.z);
  }
  xf->SetExtra(m);
  xf->SetFlags(static_cast<uint8_t>(xf->flags() | kTransformMoved));
}

bool CImpQXR::nodeLightOrCamera(const std::string& attribute, PayloadReader& in) {
  const bool range = is(attribute, "RANGE"), multiplier = is(attribute, "MULT"), fov = is(attribute, "FOV");
  if (!range && !multiplier && !fov) return false;
  if (fov) {
    if (camera* c = slotRecord<camera>(*table_, kSlotCameras, currentCamera_)) c->SetFov(in.readFloat());
    return true;
  }
  light* l = slotRecord<light>(*table_, kSlotLights, currentLight_);
  if (!l) return true;
  if (multiplier) {
    l->SetMultiplier(in.readFloat());
  } else {
    const float from = in.readFloat(), to = in.readFloat();
    l->SetRangeStart(from);
    l->SetRangeEnd(to);
    // The range is only honoured, and only saved, with its flag.
    l->SetFlags(static_cast<uint16_t>(l->flags() | kLightRangeUsed));
  }
  return true;
}

std::vector<CVector> CImpQXR::ReadKeyTrack(PayloadReader& in, int frames) {
  int keys = in.readShort();
  if (frames <= 0 || keys <= 0) return {};
  keys = std::min(keys, in.left() / 14);  // a key is a short frame and three floats
  std::vector<CVector> track(static_cast<size_t>(frames), CVector(0.0f, 0.0f, 0.0f));
  int previous = 0;
  CVector last(0.0f, 0.0f, 0.0f);
  bool any = false;
  for (int k = 0; k < keys; ++k) {
    const int frame = in.readShort();
    const CVector value = readVector(in);
    // Keys outside the frames, or before the previous key, would write outside the
    // track or run backwards: they are skipped.
    if (frame < 0 || frame > frames || frame < previous) continue;
    if (!any) last = value;
    any = true;
    for (int f = previous; f < frame; ++f) {
      const float done = static_cast<float>(f - previous), span = static_cast<float>(frame - previous);
      track[static_cast<size_t>(f)] = CVector(last.x + (value.x - last.x) * done / span,
                                              last.y + (value.y - last.y) * done / span,
                                              last.z + (value.z - last.z) * done / span);
    }
    previous = frame;
    last = value;
  }
  if (!any) return {};
  for (int f = previous; f < frames; ++f) track[static_cast<size_t>(f)] = last;
  return track;
}

void CImpQXR::ReadHideTrack(unsigned char* bytes, int frames, PayloadReader& in) {
  if (!bytes) return;
  std::memset(bytes, 255, static_cast<size_t>(frames));
  int keys = in.readShort();
  keys = std::min(keys, in.left() / 3);
  for (int k = 0; k < keys; ++k) {
    const int frame = in.readShort();
    const int value = in.readChar();
    if (frame >= 0 && frame < frames) bytes[frame] = static_cast<uint8_t>(value);
  }
  for (int f = 0; f < frames; ++f)
    if (bytes[f] == 255) bytes[f] = f == 0 ? 0 : bytes[f - 1];
}
