// IScene::handleMessage: dispatch of the "DATA" vocabulary, node poses and records,
// the current camera and the environment.
#include <cmath>
#include <cstring>

#include "bus.h"
#include "core/config.h"
#include "core/cycleclock.h"
#include "core/hostservices.h"
#include "core/trace.h"
#include "irender.h"
#include "platform/clock.h"
#include "scene/dsktbl.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "viewer/materialcache.h"
#include "viewer/scenemessages.h"

namespace {
constexpr const char* kDataName = "DATA";

// Base, shown value and rate change together: the node jumps to v, and the zero rate stops any
// earlier glide from carrying it on.
void setVectors(NodeTransform& xf, int group, const CVector& v) {
  switch (group) {
    case 0: xf.SetBasePosition(v), xf.SetPosition(v), xf.SetPositionRate({}); break;
    case 1: xf.SetBaseRotation(v), xf.SetRotation(v), xf.SetRotationRate({}); break;
    default: xf.SetBaseScale(v), xf.SetScale(v), xf.SetScaleRate({}); break;
  }
}
}  // namespace

RunningAverage<10>& velocityGaps() {
  static RunningAverage<10> gaps;
  return gaps;
}

// The SceneMessages object lives for this one message. Without a usable table or a current path
// nothing is read from the bus, and the result is 0, as it also is for most handled messages.
int IScene::handleMessage() {
  if (!usableTable(table_) || !bus || !bus->currentPath) return 0;
  SceneMessages messages(*this, *bus->currentPath);
  return messages.Dispatch();
}

// Succeeds as soon as the first float is there. A missing second or third one becomes 0, so a
// payload holding just 2.0 gives (2, 0, 0). When the first is missing, the caller's vector stays
// as it was, which MovePose and SetPose rely on for short messages.
int IScene::ReadVector(CVector& vector) {
  float v[3];
  if (!bus || bus->readBytes(&v[0], 4) != 0) return 0;
  for (int i = 1; i < 3; ++i)
    if (bus->readBytes(&v[i], 4) != 0) v[i] = 0.0f;
  vector = CVector(v[0], v[1], v[2]);
  return 1;
}

SceneMessages::SceneMessages(IScene& scene, MessagePath& path) : s_(scene), path_(path) {
  for (int i = 0; i < path.count(); ++i) components_.emplace_back(path.getComponent(i, 1));
}

bool SceneMessages::EngineValid() const { return s_.engine_ && s_.engine_->IsValid(); }

void SceneMessages::Redraw() const { lv::hostServices().redrawView(); }

// Component 0 has to be this scene's name and component 1 picks the handler. A shorter path or
// another scene's name returns 0 with the payload unread.
int SceneMessages::Dispatch() {
  const std::string whole = path_.getComponent(0, 3);
  if (traceLevel() > 0 && whole.find(".SHOW.") == std::string::npos) traceLog("*** %s\n", whole.c_str());
  if (components_.size() < 2 || Component(0) != s_.name_) return 0;
  const std::string& group = Component(1);
  if (group == "RESET") {
    ResetTransforms();
    Redraw();
    return 0;
  }
  if (group == "NODE") return Node();
  if (group == "CURRENT") return Current();
  if (group == "MATERIAL") return Material();
  if (group == "ENVIRONMENT") return Environment();
  return 0;
}

// Puts every node at the origin, unrotated and at rest, with its moved flag cleared. It does not
// redraw; the callers do that once, after all nodes are done.
void SceneMessages::ResetTransforms() {
  int count = 0;
  NodeTransform* xfs = slotRecords<NodeTransform>(*s_.table_, kSlotTransforms, count);
  for (int i = 0; i < count; ++i) {
    NodeTransform& xf = xfs[i];
    xf.SetState(0);
    xf.SetFlags(static_cast<uint8_t>(xf.flags() & ~kTransformMoved));
    xf.SetLastStep(0), xf.SetStartTime(0), xf.SetReferenceTime(0);
    for (int g = 0; g < 2; ++g) setVectors(xf, g, CVector());
    // Scale is kept out of the loop because its neutral value is 1; a zero scale would collapse
    // the node.
    setVectors(xf, 2, CVector(1.0f, 1.0f, 1.0f));
    xf.SetExtra(matrix::Identity());
  }
}

// Three components are a command for all nodes, four or more address one parameter of one node.
int SceneMessages::Node() {
  const int n = static_cast<int>(components_.size());
  if (n == 3) {
    if (Component(2) == "RESET") {
      ResetTransforms();
      Redraw();
      return 0;
    }
    if (Component(2) != "UPDATE") return BUS_EMPTY_COMPONENT;
    if (!EngineValid()) return BUS_MALFORMED;
    // The group's meshes are released before they are built again from the object records. With no
    // objects in the table the group simply stays without meshes.
    s_.engine_->FiniMeshes(s_.group_);
    int count = 0;
    if (object* objects = slotRecords<object>(*s_.table_, kSlotObjects, count); objects && count > 0)
      s_.engine_->InitMeshes(s_.group_, objects, static_cast<unsigned short>(count));
    SceneTables tables(s_.table_);
    tables.CheckObjectMaterials();
    lv::hostServices().refillSceneTree();
    Redraw();
    return 0;
  }
  if (n < 4) return 0;
  std::string name = Component(2);
  // Node names may contain dots themselves, so everything between NODE and the last component is
  // joined again: scene.NODE.Arm.Left.POS gives the name "Arm.Left" and the parameter POS. With
  // duplicate names the first node in the table wins.
  for (int i = 3; i < n - 1; ++i) name += "." + Component(i);
  SceneTables tables(s_.table_);
  for (int i = 0; i < tables.nodeCount; ++i)
    if (tables.nodes[i].name() == name) {
      if (traceLevel() > 1) traceLog("IScene: %s.%s.%s\n", Component(0).c_str(), name.c_str(), Last().c_str());
      return NodeParameter(i, Last());
    }
  traceLog("IScene: can't find NODE '%s'\n", name.c_str());
  return 0;
}

// The chosen handler reads its own payload from the bus, so nothing may be read here ahead of it
// except by the branch that owns the value.
int SceneMessages::NodeParameter(int index, const std::string& param) {
  SceneTables tables(s_.table_);
  if (!tables.HasNode(index)) return 0;
  node& nd = tables.nodes[index];
  NodeTransform& xf = tables.transforms[index];
  const std::string label = nd.name() + "." + param;
  if (param == "POS" || param == "ROT" || param == "SCL") {
    SetPose(xf, param, label);
  } else if (param == "DPOS") {
    MovePose(xf, index);
  } else if (param == "POSE") {
    StartMotion(xf, label);
  } else if (param == "VEL") {
    Velocity(xf, label);
  } else if (param == "HIDE") {
    const int hidden = s_.bus->readChar();
    nd.SetFlags(hidden ? (nd.flags() | kNodeHidden) : (nd.flags() & ~kNodeHidden));
    lv::hostServices().updateTreeItem(index);
    Redraw();
  } else if (!NodeRecordParameter(nd, param)) {
    return 0;
  }
  return 0;
}

// POS, ROT and SCL: the vectors given, each in the message's own order.
void SceneMessages::SetPose(NodeTransform& xf, const std::string& param, const std::string& label) {
  // Row by parameter, column by place in the message, value as setVectors' group number. ROT uses
  // 1, 2, 0, so a ROT message with two vectors sets rotation and scale and leaves position alone.
  static const int orders[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  const int* order = orders[param == "POS" ? 0 : param == "ROT" ? 1 : 2];
  bool scaleRead = false;
  CVector scale;
  for (int i = 0; i < 3; ++i) {
    CVector v;
    if (!s_.ReadVector(v)) break;
    setVectors(xf, order[i], v);
    if (order[i] == 2) scaleRead = true, scale = v;
  }
  // In a POS message scale comes last, so by now all three vectors are read and the dump shows
  // just what follows them. The dump consumes those bytes and must stay behind the reads.
  if (scaleRead && param == "POS") DumpPayload(label, scale);
  xf.SetStartTime(static_cast<uint32_t>(cycleClock));
  xf.SetReferenceTime(static_cast<uint32_t>(cycleClock));
  xf.SetState(kMotionSettle);
  Redraw();
}

// DPOS: a move along the new heading, a turn and a growth, added to the bases.
void SceneMessages::MovePose(NodeTransform& xf, int) {
  CVector move, turn, grow;
  // The chain stops at the first missing vector; that one and those after it keep their
  // default-constructed value.
  s_.ReadVector(move) && s_.ReadVector(turn) && s_.ReadVector(grow);
  // The sums start from the bases, not the shown values, and setVectors writes the results back as
  // new bases, so successive messages add up.
  const CVector rotation = xf.baseRotation() + turn;
  matrix r;
  r.SetRotation(rotation.x, rotation.y, rotation.z);
  // With its translation cleared, the matrix only turns the move into the node's new heading.
  r.SetTranslation(CVector());
  setVectors(xf, 0, xf.basePosition() + r.TransformPoint(move));
  setVectors(xf, 1, rotation);
  // Growth is added, not multiplied: a scale of (1, 1, 1) with grow (1, 0, 0) becomes (2, 1, 1).
  setVectors(xf, 2, xf.baseScale() + grow);
  xf.SetStartTime(static_cast<uint32_t>(cycleClock));
  xf.SetReferenceTime(static_cast<uint32_t>(cycleClock));
  xf.SetState(kMotionSettle);
  Redraw();
}

// POSE: rates from now on, from the values the node shows.
void SceneMessages::StartMotion(NodeTransform& xf, const std::string& label) {
  CVector v;
  bool scaleRead = false;
  CVector scale;
  if (s_.ReadVector(v)) {
    // Rebasing on the shown position lets the motion start where the node is seen, without a jump.
    // Rotation and scale below do the same, each only if its vector arrived.
    xf.SetPositionRate(v), xf.SetBasePosition(xf.position());
    if (s_.ReadVector(v)) {
      xf.SetRotationRate(v), xf.SetBaseRotation(xf.rotation());
      if (s_.ReadVector(v)) xf.SetScaleRate(v), xf.SetBaseScale(xf.scale()), scaleRead = true, scale = v;
    }
  }
  if (scaleRead) DumpPayload(label, scale);
  // One reading serves all three times, so they cannot differ by a tick between the calls.
  const uint32_t now = lv::timeGetTime();
  xf.SetLastStep(now), xf.SetStartTime(now), xf.SetReferenceTime(now);
  xf.SetState(kMotionWaiting);
  Redraw();
}

// VEL: the node glides from what it shows to the given values by the time the next
// message is expected (the mean gap between messages).
void SceneMessages::Velocity(NodeTransform& xf, const std::string& label) {
  CVector v[3];
  int given = 0;
  while (given < 3 && s_.ReadVector(v[given])) ++given;
  if (given == 3) DumpPayload(label, v[2]);
  const int32_t now = cycleClock;
  // Subtracting as unsigned keeps the gap right when the clock wraps around.
  const int32_t gap = static_cast<int32_t>(static_cast<uint32_t>(now) - xf.startTime());
  // Gaps of 1 or less, negative ones included, would pull the average down and are left out.
  if (gap > 1) velocityGaps().add(gap);
  const int64_t end = static_cast<int64_t>(std::trunc(static_cast<double>(now) + velocityGaps().average()));
  // Measured from the node's last step rather than from now, so the time it has not yet moved
  // through is part of the glide.
  const double dt = static_cast<double>(end - static_cast<int64_t>(static_cast<int32_t>(xf.lastStep())));
  // Leaves before the pose is touched: dividing by a zero or negative time would throw the node
  // off or send it backwards. The payload has been read by then.
  if (dt < 1.0) {
    traceLog("Obsolette message dt = %0.1f ???\n", dt);
    return;
  }
  const float fdt = static_cast<float>(dt);
  if (given > 0) xf.SetBasePosition(v[0]), xf.SetPositionRate((v[0] - xf.position()).Divide(fdt));
  // The difference is wrapped at a half turn so that the node takes the short way: from 170 to
  // -170 it turns by 20, not by -340.
  if (given > 1) xf.SetBaseRotation(v[1]), xf.SetRotationRate((v[1] - xf.rotation()).Wrap(180.0f).Divide(fdt));
  if (given > 2) xf.SetBaseScale(v[2]), xf.SetScaleRate((v[2] - xf.scale()).Divide(fdt));
  xf.SetReferenceTime(static_cast<uint32_t>(std::max<int64_t>(end, now)));
  xf.SetStartTime(static_cast<uint32_t>(now));
  xf.SetState(kMotionWaiting);
  Redraw();
}

// FOV, MULT, ANGLE, RANGE, CLIPNEAR, CLIPFAR on the camera or light behind a node; any
// other parameter only redraws. False when nothing is to be done (wrong node type, or a
// record the node does not reach).
bool SceneMessages::NodeRecordParameter(node& nd, const std::string& param) {
  const bool cameraParam = param == "FOV" || param == "CLIPNEAR" || param == "CLIPFAR";
  const bool lightParam = param == "MULT" || param == "ANGLE" || param == "RANGE";
  if (!cameraParam && !lightParam) {
    Redraw();
    return true;
  }
  const int type = nd.type();
  if (cameraParam && type != kNodeCamera) return false;
  if (lightParam && type != kNodeLight && type != kNodeLightTarget) return false;
  SceneTables tables(s_.table_);
  // The type index selects the record in the camera or light table, depending on the node's type,
  // so it is checked against the table the parameter belongs to before any value is read.
  const uint16_t index = nd.typeIndex();
  if ((cameraParam && index >= tables.cameraCount) || (lightParam && index >= tables.lightCount)) {
    traceLog("IScene: node '%s' has no record %d for %s\n", nd.name().c_str(), index, param.c_str());
    return false;
  }
  if (cameraParam) {
    camera& cam = tables.cameras[index];
    const float value = s_.bus->readFloat();
    if (param == "FOV") {
      cam.SetFov(value);
    } else {
      const uint16_t bit = param == "CLIPNEAR" ? kCameraNearSet : kCameraFarSet;
      if (param == "CLIPNEAR") cam.SetNearClip(value);
      else cam.SetFarClip(value);
      // A positive distance marks the camera as having its own. Zero or less clears the mark, and
      // ClipDistances then falls back to the default when the scene is rendered.
      cam.SetFlags(static_cast<uint16_t>(value > 0.0f ? (cam.flags() | bit) : (cam.flags() & ~bit)));
    }
  } else {
    light& l = tables.lights[index];
    if (param == "MULT") {
      l.SetMultiplier(s_.bus->readFloat());
    } else if (param == "ANGLE") {
      const float hotspot = s_.bus->readFloat();
      l.SetHotspot(hotspot);
      l.SetFalloff(s_.bus->readFloat());
    } else {
      const float unit = configSettings().scaleUnit;
      // Start and end are read in separate statements because their order in the payload matters.
      // With a unit of 0.5, the values 10 and 40 give a range of 5 to 20 and switch it on; equal
      // or reversed values switch it off.
      const float start = s_.bus->readFloat() * unit;
      const float end = s_.bus->readFloat() * unit;
      l.SetRangeStart(start), l.SetRangeEnd(end);
      l.SetFlags(static_cast<uint16_t>(start < end ? (l.flags() | kLightRangeUsed) : (l.flags() & ~kLightRangeUsed)));
    }
  }
  Redraw();
  return true;
}

// Logs the scale as floats and raw bits, then drains what is left of the message, up to 255 bytes,
// so no handler can read values after it.
void SceneMessages::DumpPayload(const std::string& label, const CVector& v) {
  uint32_t bits[3];
  std::memcpy(&bits[0], &v.x, 4), std::memcpy(&bits[1], &v.y, 4), std::memcpy(&bits[2], &v.z, 4);
  traceLog("??? %s scale : %0.5f %0.5f %0.5f (%X %X %X)\n", label.c_str(), v.x, v.y, v.z, bits[0], bits[1], bits[2]);
  traceLog("??? MessageSize = %d\n", s_.bus->messageSize());
  unsigned char rest[256];
  int n = 0;
  while (n < 255 && s_.bus->readBytes(&rest[n], 1) == 0) ++n;
  // Four bytes a line, a short last line filled with zeros: six bytes give offsets 0 and 4, the
  // second with two zero bytes. Bytes below 32 show as dots, and the fifth element of shown stays
  // 0 to end the string.
  for (int offset = 0; offset < n; offset += 4) {
    unsigned char b[4] = {};
    char shown[5] = {};
    for (int i = 0; i < 4; ++i) {
      if (offset + i < n) b[i] = rest[offset + i];
      shown[i] = b[i] < 32 ? '.' : static_cast<char>(b[i]);
    }
    uint32_t word;
    float asFloat;
    std::memcpy(&word, b, 4), std::memcpy(&asFloat, b, 4);
    traceLog("??? %04X. %08X = %02X %02X %02X %02X = %s = %04.4e\n", offset, word, b[0], b[1], b[2], b[3], shown,
             asFloat);
  }
}

// CAMERA takes a name from the payload, and the first camera of that name becomes current. An
// unknown name is logged and leaves the current camera unchanged.
int SceneMessages::Current() {
  if (Last() != "CAMERA") {
    Redraw();
    return 0;
  }
  const std::string name = s_.bus->readString();
  int count = 0;
  camera* cameras = slotRecords<camera>(*s_.table_, kSlotCameras, count);
  for (int i = 0; i < count; ++i)
    if (cameras[i].name() == name) {
      // The view state is fetched, changed and stored as a whole so that its other values survive.
      // PassBody picks the index up at the next frame.
      ViewState vs = s_.table_->viewState();
      vs.SetCurrentCamera(static_cast<uint16_t>(i));
      s_.table_->SetViewState(vs);
      traceLog("IScene: %s.%s.%s\n", Component(0).c_str(), Component(1).c_str(), name.c_str());
      lv::hostServices().refreshCameraSelector();
      Redraw();
      return 0;
    }
  traceLog("IScene: can't find CAMERA '%s'\n", name.c_str());
  return 0;
}

int SceneMessages::Environment() {
  if (components_.size() == 4 && Component(2) == "FOG" && Component(3) == "COLOR") {
    // The three components are read even when there is no environment record, in separate
    // statements that fix the order red, green, blue.
    const uint8_t r = static_cast<uint8_t>(s_.bus->readChar());
    const uint8_t g = static_cast<uint8_t>(s_.bus->readChar());
    const uint8_t b = static_cast<uint8_t>(s_.bus->readChar());
    int count = 0;
    if (environment* env = slotRecords<environment>(*s_.table_, kSlotEnvironment, count); env && count > 0) {
      // The colour is stored as the ambient colour, in the record and, if there is an engine,
      // there too.
      env->SetAmbient(color{r, g, b});
      if (s_.engine_) s_.engine_->SetAmbientColor(color{r, g, b});
    }
  }
  Redraw();
  return 0;
}
