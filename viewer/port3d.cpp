// C3DPort: binding the port's group to a scene table with one viewport per port
// definition, drawing the scene, and the info line.
#include "viewer/port3d.h"

#include <cmath>
#include <cstring>

#include "bus.h"
#include "core/config_ports.h"
#include "core/trace.h"
#include "irender.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/fly.h"
#include "viewer/portinfo.h"
#include "viewer/scene.h"

namespace {
constexpr int32_t kSurfaceLost = static_cast<int32_t>(0x887601C2);
int raiseCounter = 100;

// The whole-port definition goes first when the list has none.
void ensureWholePortDefinition(std::vector<CPortDef>& defs) {
  // Only the front entry is tested, so repeated Init calls find the unnamed one there and add no
  // second.
  if (!defs.empty() && defs.front().name[0] == '\0') return;
  CPortDef whole;
  whole.right = 640;
  whole.bottom = 480;
  defs.insert(defs.begin(), whole);
}

// A named camera is looked up once: camera 0 when no camera has that name.
void resolveCamera(CPortDef& def, const CDskTbl* table) {
  if (def.cameraIndex >= 0 || def.camera[0] == '\0') return;
  // Set before the search, so a missing table or an unknown name leaves 0, and the index is no
  // longer negative next time.
  def.cameraIndex = 0;
  int count = 0;
  const camera* cameras = table ? slotRecords<camera>(*table, kSlotCameras, count) : nullptr;
  for (int i = 0; i < count; ++i)
    if (std::strncmp(cameras[i].name().c_str(), def.camera, sizeof(def.camera)) == 0) {
      def.cameraIndex = static_cast<int16_t>(i);
      return;
    }
}
}  // namespace

C3DPort::~C3DPort() = default;

int C3DPort::NextRaiseOrder() { return raiseCounter++; }

ErrorStatus C3DPort::Init(CDskTbl* table) {
  // IsValid() would not do here: it also asks the scene, which is initialised only further down.
  if (group_ < 0 || !windowExists()) return NotInitialized();
  if (!engine_) return ErrorStatus();
  if (int32_t r = engine_->InitGroup(group_, table)) {
    // Nothing of the port can be drawn without its group.
    return EngineFailure(r, "Can't init Group\n");
  }
  std::vector<CPortDef>& defs = portDefinitions();
  ensureWholePortDefinition(defs);
  std::vector<CFRect> rects;
  rects.reserve(defs.size());
  for (CPortDef& def : defs) {
    // Definitions count in 640 by 480 units and the factors are 1/640 and 1/480: a left of 160
    // becomes 0.25.
    const float l = static_cast<float>(def.left) * 0.0015625f, t = static_cast<float>(def.top) * 0.0020833334f;
    const float r = static_cast<float>(def.right) * 0.0015625f, b = static_cast<float>(def.bottom) * 0.0020833334f;
    resolveCamera(def, table);
    const float w = right_ - left_, h = bottom_ - top_;
    // The definition's fractions are taken within the port's own: in a port from 0.5 to 1.0, 0.25
    // to 0.75 becomes 0.625 to 0.875 of the view.
    CFRect rect{left_ + w * l, top_ + h * t, left_ + w * r, top_ + h * b};
    traceLog("C3DPort::Init rect %0.3f,%0.3f,%0.3f,%0.3f\n", rect.left, rect.top, rect.right, rect.bottom);
    rects.push_back(rect);
  }
  // The engine's own code is dropped for ProgrammerCheck; only its error text is passed on.
  if (engine_->InitViewports(group_, rects.data(), static_cast<unsigned short>(rects.size())))
    return EngineFailure(RenderError::ProgrammerCheck, "Can't init Viewports\n");
  if (scene_) {
    ErrorStatus status = scene_->Init(table, group_, engine_, engine2_);
    if (status.code) {
      ErrorStatus failed;
      failed.code = status.code;
      failed.text = "InitScene failed" + (status.text.empty() ? "" : "\n" + status.text);
      return failed;
    }
  } else {
    traceLog("Port '%s': No Scene Attached!\n", name_.c_str());
  }
  if (controller_) controller_->attach(this, table);
  return ErrorStatus();
}

ErrorStatus C3DPort::Render() {
  // IsValid() also proves that scene_ is not null, which the calls below rely on. A port that is
  // not ready counts as success, so RenderChildPorts goes on to the next.
  if (!IsValid() || !engine_) return ErrorStatus();
  ErrorStatus status = scene_->Render();
  if (status.code == kSurfaceLost) {
    // One retry only: a surface lost again is reported as a failure, and a failed Restore replaces
    // the status with its own code.
    if (int32_t r = engine_->Restore())
      status = EngineFailure(r, "");
    else
      status = scene_->Render();
  }
  if (status.code == 0) return status;
  ErrorStatus failed;
  failed.code = status.code;
  failed.text = "Render Scene failed" + (status.text.empty() ? "" : "\n" + status.text);
  return failed;
}

void C3DPort::ReleaseEngineData() {
  // Read before the scene lets go of the engine, because IsValid() asks the scene and its answer
  // may change.
  const bool bound = engine_ && IsValid();
  // The scene stream finishes with the engine it was bound to, also after a failed Init.
  if (scene_) scene_->ReleaseEngine();
  if (bound) engine_->FiniViewports(group_);
}

void C3DPort::SetRender(IRender* engine, IRender2* engine2) {
  // The release must come before the base class overwrites engine_, since it works on the old
  // engine. Binding the same pair again releases nothing.
  if (engine != engine_ || engine2 != engine2_) ReleaseEngineData();
  CPort::SetRender(engine, engine2);
}

void C3DPort::Fini() {
  // First, while the engine, scene and window that the release checks are still in place.
  ReleaseEngineData();
  if (scene_) scene_->Fini();
  engine_ = nullptr;
  engine2_ = nullptr;
  // The bus owns the scene stream and the controller and deletes them.
  if (scene_ && scene_->bus) scene_->bus->deleteStream(scene_);
  if (controller_) {
    controller_->Detach();
    if (controller_->bus) controller_->bus->deleteStream(controller_);
  }
  scene_ = nullptr;
  controller_ = nullptr;
  DestroyWindow();
}

int C3DPort::IsValid() {
  return group_ >= 0 && windowExists() && scene_ && scene_->IsValid() ? 1 : 0;
}

int C3DPort::NeedsRedraw() { return controller_ ? controller_->Moving() : 0; }

void C3DPort::Info(std::string& text) {
  // text carries the mode in and the line out; portNodeInfo leaves it alone on false, and the face
  // line then replaces it.
  if (scene_ && !text.empty() && portNodeInfo(*scene_, text)) return;
  text = portFaceInfo(name_, scene_ && scene_->IsValid() ? scene_->faceCount() : 0);
}

void C3DPort::OnLButtonDown() {
  if (PortParent* p = parent()) p->setFocus(*this);
  if (controller_) controller_->OnLButtonDown();
}

void C3DPort::OnLButtonUp() {
  if (controller_) controller_->OnLButtonUp();
}

void C3DPort::OnRButtonDown() {
  if (controller_) controller_->OnRButtonDown();
}

void C3DPort::OnRButtonUp() {
  if (controller_) controller_->OnRButtonUp();
}

void C3DPort::OnMouseMove() {
  if (controller_) controller_->OnMouseMove();
}

void C3DPort::OnMouseWheel(int delta) {
  if (controller_) controller_->OnMouseWheel(delta);
}

void C3DPort::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (controller_) controller_->OnKeyDown(key, repeat, flags);
}

// Orders from the shared counter keep rising, so the port clicked last goes above those raised
// before: 100, then 101.
void C3DPort::OnLButtonDblClk() { SetOrder(NextRaiseOrder()); }
