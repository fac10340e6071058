// IScene::Render: one frame of the port, a pass per port definition.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/config_ports.h"
#include "core/trace.h"
#include "irender.h"
#include "platform/clock.h"
#include "scene/dsktbl.h"
#include "scene/sceneglobals.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "scene/track.h"
#include "viewer/cameraview.h"
#include "viewer/frameadvance.h"
#include "viewer/scene.h"
#include "viewer/strip.h"

namespace {
constexpr int32_t kCheck = RenderError::ProgrammerCheck;
constexpr float kFarTranslation = 1e8f;
// Kept between frames and shared by all scenes, since advanceFrame needs to carry its state from
// call to call.
FrameClock frameClock;

// An object node without an object index is no mesh, and as it is no strip either, DrawList passes
// over it.
bool isMesh(const node& n) {
  return (n.type() == kNodeObject || n.type() == kNodeObject2) && n.typeIndex() != kNone;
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

// The near distance of a camera without one of its own, by its far distance.
float nearFor(float farZ) { return farZ < 100.0f ? 1.0f : farZ < 10000.0f ? 10.0f : 100.0f; }

// Where the origin of m lands after the frame matrix is applied; used for light positions and
// targets.
CVector translationOf(const matrix& frame, const matrix& m) {
  matrix out;
  matrix::Multiply(frame, m, out);
  return out.GetColumn(3);
}
}  // namespace

// The state of one frame: what each pass changes in the table is put back when the
// pass ends, however it ends.
class SceneRenderPass {
 public:
  // Dereferences the scene's engine, so Render checks it before building this object.
  SceneRenderPass(IScene& scene, SceneTables& tables) : s_(scene), t_(tables), e_(*scene.engine_) {}

  ErrorStatus Frame();

 private:
  ErrorStatus Pass(int k, int definitions);
  ErrorStatus PassBody();
  void ApplyDefinition(CPortDef& def);
  void RestoreHides();
  void AdvanceFrame(FrameRange& range);
  void AnimateMaterials(float current, int p);
  void ClipDistances(camera& cam);
  ErrorStatus UpdateLights();
  ErrorStatus DrawList(int pass);
  ErrorStatus DrawNode(int n);
  ErrorStatus DrawMesh(int n, node& nd);
  ErrorStatus DrawStrip(node& nd);
  ErrorStatus Projection(double nearZ, double farZ);
  ErrorStatus Shadows();

  IScene& s_;
  SceneTables& t_;
  IRender& e_;
  // Null when the frame is drawn without definitions; RestoreHides then has nothing to undo.
  CPortDef* def_ = nullptr;
  // Filled by PassBody before the lights and nodes are handled, which both need its frame matrix.
  CameraView view_;
  float fov_ = 45.0f;  // degrees, within 1..179
  // The pass's clip range from ClipDistances, kept so that DrawNode can return to it after a node
  // with its own projection.
  double near_ = 1.0, far_ = 1000.0;
  // Starts again at 0 in each pass, so with several definitions the count reported is that of the
  // last pass drawn.
  int faces_ = 0;
  bool visibleReady_ = false;
};

ErrorStatus IScene::Render() {
  if (!engine_ || !usableTable(table_)) return Fail(kCheck, "Render without a bound scene\n");
  SceneTables tables(table_);
  SceneRenderPass frame(*this, tables);
  return frame.Frame();
}

// Viewport 0 is cleared first. With at most one definition the scene is drawn straight into it;
// otherwise definitions 1 to n-1 are each drawn into the viewport of the same number, so three
// definitions give passes 1 and 2.
ErrorStatus SceneRenderPass::Frame() {
  const bool hasNodes = t_.nodes && t_.nodeCount > 0;
  if (e_.SetCurrentViewport(s_.group_, 0)) return s_.EngineFail(kCheck, "SetCurrentViewport failed\n");
  if (e_.ClearCurrentViewport(1, hasNodes ? 1 : 0)) return s_.EngineFail(kCheck, "Viewport clearing failed\n");
  const ViewState remembered = s_.table_->viewState();
  std::vector<CPortDef>& defs = portDefinitions();
  const int n = static_cast<int>(defs.size());
  ErrorStatus status;
  if (n <= 1) {
    def_ = nullptr;
    status = PassBody();
  } else {
    // A failed pass ends the loop only after its hides and camera are put back, because the
    // restoring is part of the body.
    for (int k = 1; k < n && status.code == 0; ++k) {
      def_ = &defs[k];
      status = Pass(k, n);
      RestoreHides();
      // The definition's camera never outlives its pass.
      ViewState vs = s_.table_->viewState();
      vs.SetCurrentCamera(remembered.currentCamera());
      s_.table_->SetViewState(vs);
    }
  }
  // Covers the branch without definitions too, which has no restore of its own.
  ViewState vs = s_.table_->viewState();
  vs.SetCurrentCamera(remembered.currentCamera());
  s_.table_->SetViewState(vs);
  // The info line describes the last frame that was drawn: a frame that failed half way
  // is not shown, so its partial count does not replace the previous one.
  if (status.code == 0) s_.faceCount_ = faces_;
  return status;
}

ErrorStatus SceneRenderPass::Pass(int k, int) {
  // Comes before anything that can fail, so that RestoreHides in Frame always has a matching set
  // of saved bits.
  ApplyDefinition(*def_);
  if (e_.SetCurrentViewport(s_.group_, static_cast<unsigned short>(k)))
    return s_.EngineFail(kCheck, "SetCurrentViewport failed\n");
  if (e_.ClearCurrentViewport(1, 1)) return s_.EngineFail(kCheck, "Viewport clearing failed\n");
  return PassBody();
}

// The definition's camera (a stale index from an earlier scene is not taken) and its
// hidden nodes, each node's own hidden bit kept in its entry.
void SceneRenderPass::ApplyDefinition(CPortDef& def) {
  ViewState vs = s_.table_->viewState();
  // A negative index means the definition names no camera and the current one stays.
  if (def.cameraIndex >= 0) {
    if (def.cameraIndex < t_.cameraCount)
      vs.SetCurrentCamera(static_cast<uint16_t>(def.cameraIndex));
    else
      traceLog("IScene: port '%s' has no camera %d\n", def.name, def.cameraIndex);
  }
  s_.table_->SetViewState(vs);
  // Runs backwards so that erasing an entry does not shift those still to be visited. A name found
  // once keeps its node index for later frames; a name not found is dropped from the definition
  // for good.
  for (int i = static_cast<int>(def.hides.size()) - 1; i >= 0; --i) {
    CPortHide& h = def.hides[i];
    if (h.nodeIndex >= 0) continue;
    for (int nd = 0; nd < t_.nodeCount; ++nd)
      if (std::strncmp(t_.nodes[nd].name().c_str(), h.name, sizeof(h.name)) == 0) {
        h.nodeIndex = nd;
        break;
      }
    if (h.nodeIndex < 0) def.hides.erase(def.hides.begin() + i);
  }
  for (CPortHide& h : def.hides) {
    // An index beyond the table is skipped without saving a bit; RestoreHides skips it by the same
    // test.
    if (h.nodeIndex >= t_.nodeCount) {
      traceLog("IScene: port '%s' hides no node %d\n", def.name, h.nodeIndex);
      continue;
    }
    node& nd = t_.nodes[h.nodeIndex];
    // The bit is saved before it is set. A visible node named twice saves 0 and then the set bit;
    // restoring backwards ends with the 0.
    h.saved = static_cast<int32_t>(nd.flags() & kNodeHidden);
    nd.SetFlags(nd.flags() | kNodeHidden);
  }
}

// In the reverse order of saving, so that a node named twice gets its own bit back.
void SceneRenderPass::RestoreHides() {
  if (!def_) return;
  for (auto h = def_->hides.rbegin(); h != def_->hides.rend(); ++h) {
    if (h->nodeIndex < 0 || h->nodeIndex >= t_.nodeCount) continue;
    node& nd = t_.nodes[h->nodeIndex];
    nd.SetFlags((nd.flags() & ~kNodeHidden) | (h->saved ? kNodeHidden : 0u));
  }
}

// Without a frame range, nodes, a valid camera or a viewport with an area there is nothing to
// draw, and the pass ends as a success with the viewport just cleared.
ErrorStatus SceneRenderPass::PassBody() {
  FrameRange* range = s_.table_->SlotRecords<FrameRange>(kSlotFrameRange);
  if (!range || s_.table_->SlotCount(kSlotFrameRange) == 0 || !t_.nodes || t_.nodeCount == 0) return ErrorStatus();
  int index = s_.table_->viewState().currentCamera();
  if (index == kNone) index = 0;
  if (index >= t_.cameraCount) {
    traceLog("IScene: no camera %d to render\n", index);
    return ErrorStatus();
  }
  camera& cam = t_.cameras[index];
  // Has to come before the camera is evaluated, since it moves the nodes the view is computed
  // from. It runs in every pass, so several times a frame when there are several definitions.
  AdvanceFrame(*range);
  int w = 0, h = 0;
  {
    IRender::RECT rect{};
    if (e_.GetCurrentViewport(&rect)) return s_.EngineFail(kCheck, "GetCurViewport failed\n");
    w = rect.right - rect.left, h = rect.bottom - rect.top;
  }
  if (w <= 0 || h <= 0) {
    traceLog("IScene: empty viewport %dx%d\n", w, h);
    return ErrorStatus();
  }
  const float fov = cam.fov();
  // A field of 0.5 becomes 1 and 200 becomes 179; NaN and infinity, which clamp would not sort
  // out, become 45.
  fov_ = std::isfinite(fov) ? std::clamp(fov, 1.0f, 179.0f) : 45.0f;
  view_ = evaluateCameraView(t_, cam, fov_, static_cast<float>(w), static_cast<float>(h));
  s_.frameMatrix_ = view_.frame;
  // The view transform is the inverse of the camera's placement. A copy is inverted so that view_
  // keeps the original.
  matrix inverseCamera = view_.camera;
  inverseCamera.Invert();
  if (e_.SetViewTransform(s_.group_, &inverseCamera)) return s_.EngineFail(kCheck, "SetViewTransform failed\n");
  ClipDistances(cam);
  if (ErrorStatus st = Projection(near_, far_); st.code) return st;
  if (ErrorStatus st = UpdateLights(); st.code) return st;
  if (int32_t r = e_.BeginRender()) return s_.EngineFail(r, "BeginRender failed\n");
  faces_ = 0;
  // Opaque first, transparent over it, shadows last; each step runs only if the one before
  // succeeded.
  ErrorStatus status = DrawList(0);
  if (status.code == 0) status = DrawList(1);
  if (status.code == 0) status = Shadows();
  // Every successful BeginRender has its EndRender, also after a failure.
  const int32_t ended = e_.EndRender();
  // An error from drawing takes precedence over one from EndRender, as it came first.
  if (status.code) return status;
  if (ended) return s_.EngineFail(ended, "EndRender failed\n");
  return ErrorStatus();
}

void SceneRenderPass::AdvanceFrame(FrameRange& range) {
  const SceneSettings settings = s_.table_->settings();
  FrameAdvanceInput in;
  in.playState = playState;
  in.first = range.first();
  in.last = range.last();
  in.current = range.current();
  in.msPerFrame = settings.floatValue(SceneSettings::kFrameMilliseconds);
  in.timeBased = settings.intValue(SceneSettings::kTimeBased) != 0;
  in.now = lv::timeGetTime();
  const float current = advanceFrame(frameClock, in);
  // The new frame is stored in the range before the nodes and the track are animated.
  range.SetCurrent(current);
  // Material frames move only while the scene is playing in time-based mode.
  if (in.playState != 0 && in.timeBased) AnimateMaterials(current, in.playState);
  t_.Animate();
  if (sceneTrack) sceneTrack->animate(current, in.playState);
}

void SceneRenderPass::AnimateMaterials(float current, int) {
  for (int i = 0; i < t_.materialCount; ++i) {
    const uint16_t period = t_.materials[i].framePeriod();
    if (period == 0) continue;
    // Frame 10 with a period of 100 gives material frame 5. A period of 0 marks a still material
    // and is skipped above, which also keeps the division valid.
    const double frame = std::trunc(static_cast<double>(current) * 50.0 / period);
    // Converting a value outside int's range is undefined, so anything not finite or beyond 2e9
    // becomes frame 0.
    const int f = std::isfinite(frame) && std::fabs(frame) < 2.0e9 ? static_cast<int>(frame) : 0;
    // A failure here is logged and the remaining materials still get their frame; it does not end
    // the render.
    if (e_.SetMaterialFrame(s_.group_, f, static_cast<unsigned short>(i))) {
      const std::string* text = e_.GetErrorText();
      traceLog("IScene: material frame %d of %d: %s\n", f, i, text ? text->c_str() : "");
    }
  }
}

// The camera's own distances, else the evaluation's defaults, which the camera keeps.
// Whatever the record holds, the engine gets a finite, positive range with far above near.
void SceneRenderPass::ClipDistances(camera& cam) {
  float n = cam.nearClip(), f = cam.farClip();
  // The default is written to the camera but the flag stays clear, so the next frame takes the
  // default afresh and follows any change to it.
  if (!(cam.flags() & kCameraFarSet) || f == 0.0f) {
    f = defaultFarClip;
    cam.SetFarClip(f);
  }
  if (!(cam.flags() & kCameraNearSet)) {
    // The default near distance counts only if it lies between 0 and far. Otherwise one is derived
    // from far, 5000 giving 10, and becomes the default for later cameras as well.
    if (defaultNearClip > 0.0f && defaultNearClip < f) {
      n = defaultNearClip;
    } else {
      n = nearFor(f);
      defaultNearClip = n;
    }
    cam.SetNearClip(n);
  }
  // From here on only the local values are corrected; the camera record keeps what it holds.
  if (!std::isfinite(f) || f <= 0.0f) f = std::isfinite(defaultFarClip) && defaultFarClip > 0.0f ? defaultFarClip : 10000.0f;
  if (!std::isfinite(n) || n <= 0.0f) n = nearFor(f);
  // Written as a negation so that equal values are caught too: near 50 with far 20 gives far 500.
  if (!(f > n)) f = n * 10.0f;
  near_ = n;
  far_ = f;
}

// The range is passed in rather than taken from near_ and far_, so that DrawNode can set a
// different one for a single node.
ErrorStatus SceneRenderPass::Projection(double nearZ, double farZ) {
  const float radians = static_cast<float>(fov_ * kDegToRad);
  if (e_.SetProjTransform(s_.group_, radians, nearZ, farZ)) return s_.EngineFail(kCheck, "SetProjTransform failed\n");
  return ErrorStatus();
}

// Runs after the camera is evaluated, because light positions go through the same frame matrix as
// the nodes. A light without a valid node keeps its stored position and is switched off.
ErrorStatus SceneRenderPass::UpdateLights() {
  for (int i = 0; i < t_.lightCount; ++i) {
    light& l = t_.lights[i];
    int p = l.node(), g = l.targetNode();
    if (p != kNone && !t_.HasNode(p)) {
      traceLog("IScene: light %d has no node %d\n", i, p);
      p = kNone;
    }
    if (g != kNone && !t_.HasNode(g)) {
      traceLog("IScene: light %d has no target node %d\n", i, g);
      g = kNone;
    }
    if (p != kNone) l.SetPosition(translationOf(view_.frame, t_.transforms[p].world()));
    if (g != kNone) l.SetTarget(translationOf(view_.frame, t_.transforms[g].world()));
    const bool on = p != kNone && !(t_.nodes[p].flags() & kNodeHidden);
    l.SetFlags(static_cast<uint16_t>(on ? (l.flags() | kLightOn) : (l.flags() & ~kLightOn)));
    // Lights that are off are sent as well, otherwise the engine would go on using their earlier
    // state.
    if (e_.UpdateLight(s_.group_, &l, static_cast<unsigned short>(i))) return s_.EngineFail(kCheck, "UpdateLight failed\n");
  }
  return ErrorStatus();
}

// Pass 0 draws the opaque meshes and the strips, pass 1 the meshes whose object is
// transparent, in the engine's order over the depth-sorted list (0: from the far end).
ErrorStatus SceneRenderPass::DrawList(int pass) {
  const bool frontFirst = e_.GetOrder() != 0;
  const int count = view_.visible;
  for (int i = 0; i < count; ++i) {
    // With three visible nodes and order 0 the entries are taken as 2, 1, 0, otherwise as 0, 1, 2.
    const int n = visibleNodes.values[frontFirst ? i : count - 1 - i];
    if (!t_.HasNode(n)) continue;
    const node& nd = t_.nodes[n];
    bool transparent = false;
    if (isMesh(nd)) {
      const uint16_t index = nd.typeIndex();
      // An index outside the object table counts as opaque, so DrawNode gets the node in pass 0
      // and logs it once rather than twice.
      transparent = index < t_.objectCount && (t_.objects[index].flags() & kObjectTransparent);
    } else if (nd.type() != kNodeStrip) {
      continue;
    }
    if (transparent != (pass == 1)) continue;
    if (ErrorStatus status = DrawNode(n); status.code) return status;
  }
  return ErrorStatus();
}

ErrorStatus SceneRenderPass::DrawNode(int n) {
  node& nd = t_.nodes[n];
  const bool mesh = isMesh(nd);
  if (mesh && nd.typeIndex() >= t_.objectCount) {
    traceLog("IScene: node '%s' has no object %d\n", nd.name().c_str(), nd.typeIndex());
    return ErrorStatus();
  }
  matrix world;
  // The far-out correction applies to the node's own matrix, before the frame matrix is multiplied
  // in.
  matrix::Multiply(view_.frame, drawable(t_.transforms[n].world()), world);
  if (e_.SetWorldTransform(s_.group_, &world)) return s_.EngineFail(kCheck, "SetWorldTransform failed\n");
  // IsBoxInView is given no matrix, so the test has to follow SetWorldTransform. A box out of view
  // ends the node quietly, before its faces are counted.
  if (nd.flags() & kNodeBoxTest) {
    CBox box = nd.box();
    int inside = 1;
    if (int32_t r = e_.IsBoxInView(&box, &inside)) return s_.EngineFail(r, "CAUSE: ");
    if (!inside) return ErrorStatus();
  }
  const bool ownProjection = (nd.flags() & kNodeOwnProjection) != 0;
  if (ownProjection)
    if (ErrorStatus st = Projection(1.0, 0.0); st.code) return st;
  ErrorStatus status = mesh ? DrawMesh(n, nd) : DrawStrip(nd);
  // Nodes drawn later depend on the pass's projection being back. After a failure it is left,
  // since the pass ends there and the next one sets its own.
  if (status.code == 0 && ownProjection) status = Projection(near_, far_);
  return status;
}

ErrorStatus SceneRenderPass::DrawMesh(int, node& nd) {
  const uint16_t index = nd.typeIndex();
  object& record = t_.objects[index];
  faces_ += record.faceCount();
  const bool flag8 = (nd.flags() & kNodeRenderFlag8) != 0;
  if (flag8) record.SetFlags(static_cast<uint8_t>(record.flags() | kObjectDrawnFlag8));
  if (IRender2* second = s_.engine2_; second && second->ShadowsOn() == 1 && (nd.flags() & kNodeCastsShadow))
    second->CastShadow(s_.group_, index, far_);
  const int32_t drawn = e_.RenderMesh(s_.group_, index);
  // The object record may be shared by other nodes, so the flag is taken off right after the call
  // and before the result is checked.
  if (flag8) record.SetFlags(static_cast<uint8_t>(record.flags() & ~kObjectDrawnFlag8));
  if (drawn) return s_.EngineFail(drawn, "RenderMesh failed\n");
  return ErrorStatus();
}

ErrorStatus SceneRenderPass::DrawStrip(node& nd) {
  int count = 0;
  strip* strips = slotRecords<strip>(*s_.table_, kSlotStrips, count);
  const uint16_t index = nd.typeIndex();
  if (!strips || index >= count) {
    traceLog("IScene: node '%s' has no strip %d\n", nd.name().c_str(), index);
    return ErrorStatus();
  }
  const strip& record = strips[index];
  if (record.material() >= t_.materialCount) {
    traceLog("IScene: strip of '%s' has no material %d\n", nd.name().c_str(), record.material());
    return ErrorStatus();
  }
  const int64_t columns = record.columns(), rows = record.rows();
  // Each cell of the grid is two faces: 5 columns and 4 rows give 8 * 3 = 24. The product is
  // formed in 64 bits and capped so that it fits an int.
  if (columns >= 2 && rows >= 2) faces_ += static_cast<int>(std::min<int64_t>((2 * columns - 2) * (rows - 1), 1 << 30));
  // GenerateStrip is given no material, so the strip's material has to be current before it is
  // called.
  if (e_.SetCurrentMaterial(s_.group_, record.material())) return s_.EngineFail(kCheck, "SetCurrentMaterial failed\n");
  GenerateStrip(record);
  return ErrorStatus();
}

// Without the second engine interface, or with shadows not on, this succeeds without drawing.
ErrorStatus SceneRenderPass::Shadows() {
  IRender2* second = s_.engine2_;
  if (!second || second->ShadowsOn() != 1) return ErrorStatus();
  if (int32_t r = second->DrawShadows(s_.group_)) return s_.EngineFail(r, "DoShadow failed\n");
  return ErrorStatus();
}
