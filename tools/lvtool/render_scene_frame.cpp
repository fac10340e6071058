// PortScene: one frame of the port.
#include <cmath>

#include "render_scene.h"
#include "scene/sceneglobals.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "scene_frame.h"

namespace {

constexpr int32_t kCheck = RenderError::ProgrammerCheck;
constexpr float kFarTranslation = 1e8f;

bool ok(const ErrorStatus& s) { return s.code == 0; }

// The clipping distances of the camera: its own, else the defaults of the evaluation,
// which a camera without its own keeps.
void clipDistances(camera& cam, double& nearZ, double& farZ) {
  float n = cam.nearClip(), f = cam.farClip();
  if (!(cam.flags() & kCameraFarSet) || f == 0.0f) {
    f = defaultFarClip;
    cam.SetFarClip(f);
  }
  if (!(cam.flags() & kCameraNearSet)) {
    if (defaultNearClip > 0.0f && defaultNearClip < f) {
      n = defaultNearClip;
    } else {
      n = f < 100.0f ? 1.0f : f < 10000.0f ? 10.0f : 100.0f;
      defaultNearClip = n;
    }
    cam.SetNearClip(n);
  }
  nearZ = n;
  farZ = f;
}

// A node matrix whose translation is too far out to draw is scaled back as a whole.
matrix drawable(matrix m) {
  const float sum = std::fabs(m.m[0][3]) + std::fabs(m.m[1][3]) + std::fabs(m.m[2][3]);
  if (sum > kFarTranslation) {
    const float f = kFarTranslation / sum;
    for (auto& row : m.m)
      for (float& v : row) v *= f;
  }
  return m;
}

// What one frame draws with.
struct Frame {
  IRender& engine;
  SceneTables& t;
  const CameraView& view;
  float fov = 0;
  double nearZ = 0, farZ = 0;
  int faces = 0;
};

CVector translationOf(const matrix& frame, const matrix& m) {
  matrix out;
  matrix::Multiply(frame, m, out);
  return out.GetColumn(3);
}

bool updateLights(Frame& f, int group) {
  for (int i = 0; i < f.t.lightCount; ++i) {
    light& l = f.t.lights[i];
    const int p = l.node(), g = l.targetNode();
    if (p != kNone && f.t.HasNode(p)) l.SetPosition(translationOf(f.view.frame, f.t.transforms[p].world()));
    if (g != kNone && f.t.HasNode(g)) l.SetTarget(translationOf(f.view.frame, f.t.transforms[g].world()));
    const bool on = p != kNone && f.t.HasNode(p) && !(f.t.nodes[p].flags() & kNodeHidden);
    l.SetFlags(static_cast<uint16_t>(on ? (l.flags() | kLightOn) : (l.flags() & ~kLightOn)));
    if (f.engine.UpdateLight(group, &l, static_cast<unsigned short>(i))) return false;
  }
  return true;
}

bool isMesh(const node& n) {
  return (n.type() == kNodeObject || n.type() == kNodeObject2) && n.typeIndex() != kNone;
}

// A mesh node with its projection, box test and drawing flag around RenderMesh.
ErrorStatus drawMesh(Frame& f, int group, int n) {
  node& nd = f.t.nodes[n];
  matrix world;
  matrix::Multiply(f.view.frame, drawable(f.t.transforms[n].world()), world);
  if (f.engine.SetWorldTransform(group, &world)) return engineFailure(f.engine, kCheck, "SetWorldTransform failed\n");
  if (nd.flags() & kNodeBoxTest) {
    CBox box = nd.box();
    int inside = 1;
    if (int32_t r = f.engine.IsBoxInView(&box, &inside)) return engineFailure(f.engine, r, "CAUSE: ");
    if (!inside) return ErrorStatus();
  }
  const uint16_t index = nd.typeIndex();
  object* record = index < f.t.objectCount ? &f.t.objects[index] : nullptr;
  if (record) f.faces += record->faceCount();
  const bool ownProjection = (nd.flags() & kNodeOwnProjection) != 0;
  if (ownProjection && f.engine.SetProjTransform(group, f.fov, 1.0, 0.0))
    return engineFailure(f.engine, kCheck, "SetProjTransform failed\n");
  const bool flag8 = record && (nd.flags() & kNodeRenderFlag8);
  if (flag8) record->SetFlags(static_cast<uint8_t>(record->flags() | kObjectDrawnFlag8));
  const int32_t drawn = f.engine.RenderMesh(group, index);
  ErrorStatus status = drawn ? engineFailure(f.engine, drawn, "RenderMesh failed\n") : ErrorStatus();
  if (flag8) record->SetFlags(static_cast<uint8_t>(record->flags() & ~kObjectDrawnFlag8));
  if (ok(status) && ownProjection && f.engine.SetProjTransform(group, f.fov, f.nearZ, f.farZ))
    return engineFailure(f.engine, kCheck, "SetProjTransform failed\n");
  return status;
}

// Pass 0 draws the opaque meshes, pass 1 those whose object is transparent, in the
// engine's order over the depth-sorted list (0: from the far end).
ErrorStatus drawPass(Frame& f, int group, int pass) {
  const bool frontFirst = f.engine.GetOrder() != 0;
  for (int i = 0; i < f.view.visible; ++i) {
    const int n = visibleNodes.values[frontFirst ? i : f.view.visible - 1 - i];
    if (!f.t.HasNode(n) || !isMesh(f.t.nodes[n])) continue;
    const uint16_t index = f.t.nodes[n].typeIndex();
    const bool transparent = index < f.t.objectCount && (f.t.objects[index].flags() & kObjectTransparent);
    if (transparent != (pass == 1)) continue;
    if (ErrorStatus status = drawMesh(f, group, n); !ok(status)) return status;
  }
  return ErrorStatus();
}

}  // namespace

ErrorStatus PortScene::renderFrame() {
  faces_ = 0;
  const bool hasNodes = slotCount<node>(table_, kSlotNodes) > 0;
  if (engine_.SetCurrentViewport(kGroup, 0)) return failure(kCheck, "SetCurrentViewport failed\n");
  if (engine_.ClearCurrentViewport(1, hasNodes ? 1 : 0)) return failure(kCheck, "Viewport clearing failed\n");
  if (!hasNodes || slotCount<FrameRange>(table_, kSlotFrameRange) == 0) return ErrorStatus();
  int index = table_.viewState().currentCamera();
  if (index == kNone) index = 0;
  camera* cam = slotRecord<camera>(table_, kSlotCameras, index);
  if (!cam) {
    ErrorStatus status;
    status.code = kCheck;
    status.text = "No camera " + std::to_string(index) + " in the scene";
    return status;
  }
  SceneTables tables(&table_);
  tables.Animate();
  IRender::RECT rect{};
  if (engine_.GetCurrentViewport(&rect)) return failure(kCheck, "GetCurViewport failed\n");
  const float w = static_cast<float>(rect.right - rect.left), h = static_cast<float>(rect.bottom - rect.top);
  const CameraView view = evaluateCameraView(tables, *cam, cam->fov(), w, h);
  matrix inverseCamera = view.camera;
  inverseCamera.Invert();
  if (engine_.SetViewTransform(kGroup, &inverseCamera)) return failure(kCheck, "SetViewTransform failed\n");
  Frame frame{engine_, tables, view};
  frame.fov = static_cast<float>(cam->fov() * kDegToRad);
  clipDistances(*cam, frame.nearZ, frame.farZ);
  if (engine_.SetProjTransform(kGroup, frame.fov, frame.nearZ, frame.farZ)) return failure(kCheck, "SetProjTransform failed\n");
  if (!updateLights(frame, kGroup)) return failure(kCheck, "UpdateLight failed\n");
  if (int32_t r = engine_.BeginRender()) return failure(r, "BeginRender failed\n");
  ErrorStatus status = drawPass(frame, kGroup, 0);
  if (ok(status)) status = drawPass(frame, kGroup, 1);
  faces_ = frame.faces;
  if (!ok(status)) {
    engine_.EndRender();
    return status;
  }
  if (int32_t r = engine_.EndRender()) return failure(r, "EndRender failed\n");
  return ErrorStatus();
}
