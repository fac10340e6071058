// IScene's frames over a recording engine: passes per port definition with their
// cameras and hidden nodes, what every exit puts back, clip distances, the projection
// the engine is handed, frame advance, the far-translation rule and stale indices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "bus.h"
#include "core/config_ports.h"
#include "scene/dskmemory.h"
#include "scene/sceneglobals.h"
#include "scene/track.h"
#include "viewer/frameadvance.h"
#include "viewer/scene.h"
#include "viewer_testing.h"

namespace {

constexpr int32_t kCheck = static_cast<int32_t>(0x8876FFFF);

CPortDef definition(const char* name, int16_t cameraIndex, std::vector<const char*> hides) {
  CPortDef d;
  std::strncpy(d.name, name, sizeof d.name - 1);
  d.right = 640, d.bottom = 480;
  d.cameraIndex = cameraIndex;
  for (const char* h : hides) {
    CPortHide e;
    std::strncpy(e.name, h, sizeof e.name - 1);
    d.hides.push_back(e);
  }
  return d;
}

// Which meshes each BeginRender..EndRender drew, as "m m|m|...".
std::string drawnPerPass(const RecordingEngine& e) {
  std::string out;
  for (const std::string& c : e.calls) {
    if (c == "BeginRender" && !out.empty()) out += "|";
    if (c.rfind("RenderMesh ", 0) == 0) out += c.substr(11);
  }
  return out;
}

TEST_F(SceneStreamTest, OneDefinitionDrawsViewportZeroOnly) {
  ASSERT_EQ(bind().code, 0);
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(engine.count("SetCurrentViewport 0"), 1);
  EXPECT_EQ(engine.count("SetCurrentViewport 1"), 0);
  EXPECT_EQ(engine.count("Clear 1 1"), 1);
  EXPECT_EQ(drawnPerPass(engine), "01");
  EXPECT_EQ(scene->faceCount(), 4);
}

TEST_F(SceneStreamTest, ThreeDefinitionsDrawTwoViewportsWithTheirCamerasAndHiddenNodes) {
  fixture.place(1, {0, -10, 0});  // the "Side" camera stands back
  portDefinitions() = {definition("", -1, {}), definition("Left", 1, {"B"}), definition("Right", -1, {"A", "Nope"})};
  ASSERT_EQ(bind().code, 0);
  engine.clear();
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(engine.count("SetCurrentViewport 0"), 1);
  EXPECT_EQ(engine.count("SetCurrentViewport 1"), 1);
  EXPECT_EQ(engine.count("SetCurrentViewport 2"), 1);
  EXPECT_EQ(engine.count("BeginRender"), 2);  // viewport 0 is only cleared
  EXPECT_EQ(drawnPerPass(engine), "0|1");
  ASSERT_EQ(engine.views.size(), 2u);
  EXPECT_FLOAT_EQ(engine.views[0].m[1][3], 10.0f);  // the inverse of the Side camera at y = -10
  EXPECT_FLOAT_EQ(engine.views[1].m[1][3], 0.0f);   // the view's own camera
  // Everything a pass changed is back.
  EXPECT_EQ(fixture.nodeAt(2).flags() & kNodeHidden, 0u);
  EXPECT_EQ(fixture.nodeAt(3).flags() & kNodeHidden, 0u);
  EXPECT_EQ(fixture.currentCamera(), 0);
  // A hide naming no node leaves its definition; the others are resolved.
  ASSERT_EQ(portDefinitions()[2].hides.size(), 1u);
  EXPECT_EQ(portDefinitions()[2].hides[0].nodeIndex, 2);
  EXPECT_EQ(portDefinitions()[1].hides[0].nodeIndex, 3);
}

TEST_F(SceneStreamTest, ANodeHiddenInTheSceneStaysHiddenAfterADefinitionHidesItToo) {
  portDefinitions() = {definition("", -1, {}), definition("Twice", -1, {"A", "A"})};
  fixture.nodeAt(2).SetFlags(kNodeHidden);
  ASSERT_EQ(bind().code, 0);
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(fixture.nodeAt(2).flags() & kNodeHidden, kNodeHidden);
  fixture.nodeAt(2).SetFlags(0);
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(fixture.nodeAt(2).flags() & kNodeHidden, 0u);
}

struct FailureCase {
  const char* call;
  int32_t code;
  const char* text;
  int endRenders;  // EndRender calls after the failing BeginRender
};

TEST_F(SceneStreamTest, EveryFailurePutsBackHiddenNodesAndTheCamera) {
  const FailureCase cases[] = {
      {"RenderMesh", 0x12345, "RenderMesh failed\nengine text", 1},
      {"IsBoxInView", 0x777, "CAUSE: engine text", 1},
      {"SetWorldTransform", kCheck, "SetWorldTransform failed\nengine text", 1},
      {"UpdateLight", kCheck, "UpdateLight failed\nengine text", 0},
      {"SetCurrentViewport", kCheck, "SetCurrentViewport failed\nengine text", 0},
      {"EndRender", 0x999, "EndRender failed\nengine text", 1},
  };
  for (const FailureCase& c : cases) {
    SetUp();
    fixture.addLight(2);
    fixture.nodeAt(2).SetFlags(kNodeBoxTest);
    portDefinitions() = {definition("", -1, {}), definition("Side", 1, {"B"})};
    ASSERT_EQ(bind().code, 0);
    engine.clear();
    engine.failures[c.call] = c.code;
    const ErrorStatus s = scene->Render();
    EXPECT_EQ(s.code, c.code) << c.call;
    EXPECT_EQ(s.text, c.text) << c.call;
    EXPECT_EQ(sceneError.text, c.text) << c.call;
    EXPECT_EQ(engine.count("EndRender"), c.endRenders) << c.call;
    EXPECT_EQ(fixture.nodeAt(3).flags() & kNodeHidden, 0u) << c.call;
    EXPECT_EQ(fixture.currentCamera(), 0) << c.call;
    TearDown();
  }
}

// Without a frame range or nodes nothing is drawn; the viewport's clear also clears depth
// only when the scene has nodes. (The rows take away one array more each: the frame
// range, then the nodes as well.)
TEST_F(SceneStreamTest, TheFirstPassEndsWithoutFrameRangeOrNodes) {
  for (const auto& [slot, clear] : {std::pair(kSlotFrameRange, "Clear 1 1"), std::pair(kSlotNodes, "Clear 1 0")}) {
    SetUp();
    ASSERT_EQ(bind().code, 0);
    fixture.table.Clear(fixture.table.slotIndex(slot));
    engine.clear();
    EXPECT_EQ(scene->Render().code, 0);
    EXPECT_EQ(engine.count("BeginRender"), 0);
    EXPECT_EQ(engine.count("Clear "), 1);
    EXPECT_EQ(engine.count(clear), 1) << clear;
    TearDown();
  }
}

// A height-field strip of c columns and r rows counts (2c - 2)(r - 1) faces and is drawn
// with its material current.
TEST_F(SceneStreamTest, AStripCountsItsTriangles) {
  fixture.addMaterials({"ground", "background"});
  const uint32_t heights = dskAlloc(4 * 3 * 2);
  strip* s = fixture.define<strip>(kSlotStrips, 1, kDskStrip);
  std::memset(s, 0, sizeof *s);
  s->SetHeightBlock(heights);
  s->SetColumns(4), s->SetRows(3);
  s->SetExtentX(3.0f), s->SetExtentY(2.0f);
  fixture.nodeAt(3).SetType(kNodeStrip);
  fixture.nodeAt(3).SetTypeIndex(0);
  fixture.table.SyncDirectory(0);
  ASSERT_EQ(bind().code, 0);
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(scene->faceCount(), 2 + (2 * 4 - 2) * (3 - 1));
  EXPECT_EQ(engine.count("SetCurrentMaterial 0"), 1);
  EXPECT_EQ(drawnPerPass(engine), "0");
  dskFree(heights);
}

struct ClipCase {
  uint16_t flags;
  float nearClip, farClip, fov;
  float radius;  // of the meshes: a large one puts the evaluated near extent behind the viewer
  double nearPassed, farPassed;
  float fovPassedDegrees;
};

TEST_F(SceneStreamTest, ClipDistancesAndFieldOfViewReachTheEngineInRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ClipCase cases[] = {
      {kCameraFarSet, 0.0f, 5000.0f, 90.0f, 50.0f, 10.0, 5000.0, 90.0f},        // far 5000 without near: 10
      {kCameraFarSet, 0.0f, 50.0f, 90.0f, 50.0f, 1.0, 50.0, 90.0f},
      {kCameraFarSet, 0.0f, 20000.0f, 90.0f, 50.0f, 100.0, 20000.0, 90.0f},
      {kCameraNearSet | kCameraFarSet, 2.0f, 300.0f, 0.0f, 1.0f, 2.0, 300.0, 1.0f},  // fov clamped
      {kCameraNearSet | kCameraFarSet, 2.0f, 300.0f, 250.0f, 1.0f, 2.0, 300.0, 179.0f},
      {kCameraNearSet | kCameraFarSet, -5.0f, 300.0f, 90.0f, 1.0f, 10.0, 300.0, 90.0f},  // near taken by far
      {kCameraNearSet | kCameraFarSet, 20.0f, 5.0f, 90.0f, 1.0f, 20.0, 200.0, 90.0f},     // far above near
      {kCameraNearSet | kCameraFarSet, nan, nan, nan, 1.0f, 1.0, 0.0, 45.0f},  // far from the evaluation
  };
  for (const ClipCase& c : cases) {
    SetUp();
    fixture.build({{"A", {0, 10, 0}, c.radius}, {"B", {2, 20, 0}, c.radius}});
    camera& cam = fixture.cameraAt(0);
    cam.SetFlags(c.flags), cam.SetNearClip(c.nearClip), cam.SetFarClip(c.farClip), cam.SetFov(c.fov);
    ASSERT_EQ(bind().code, 0);
    engine.clear();
    ASSERT_EQ(scene->Render().code, 0) << c.nearClip << " " << c.farClip;
    ASSERT_FALSE(engine.projections.empty());
    const auto& p = engine.projections[0];
    EXPECT_NEAR(p.nearZ, c.nearPassed, 1e-6) << c.nearClip << " " << c.farClip;
    if (c.farPassed > 0) EXPECT_NEAR(p.farZ, c.farPassed, 1e-3) << c.nearClip << " " << c.farClip;
    EXPECT_TRUE(std::isfinite(p.farZ) && p.farZ > p.nearZ && p.nearZ > 0);
    EXPECT_NEAR(p.fov, c.fovPassedDegrees * 0.017453292f, 1e-5);
    TearDown();
  }
}

TEST_F(SceneStreamTest, ACameraWithoutNearKeepsTheDefaultItWasGiven) {
  fixture.build({{"A", {0, 10, 0}, 50.0f}});
  camera& cam = fixture.cameraAt(0);
  cam.SetFlags(kCameraFarSet), cam.SetFarClip(5000.0f);
  ASSERT_EQ(bind().code, 0);
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_FLOAT_EQ(cam.nearClip(), 10.0f);
  EXPECT_FLOAT_EQ(defaultNearClip, 10.0f);
  cam.SetFlags(0);  // and without a far distance the evaluation's extent is kept in the record
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_FLOAT_EQ(cam.farClip(), defaultFarClip);
}

TEST_F(SceneStreamTest, PlayBackwardStepsOnceEveryDrawnViewport) {
  SceneSettings settings = fixture.table.settings();
  settings.SetInt(SceneSettings::kTimeBased, 0);
  fixture.table.SetSettings(settings);
  fixture.frames().SetCurrent(5.0f);
  portDefinitions() = {definition("", -1, {}), definition("L", -1, {}), definition("R", -1, {})};
  ASSERT_EQ(bind().code, 0);
  playState = -1;
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_FLOAT_EQ(fixture.frames().current(), 3.0f);
  fixture.frames().SetLast(0);  // first = last: the current frame stays on the first
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_FLOAT_EQ(fixture.frames().current(), 0.0f);
}

TEST_F(SceneStreamTest, AFarNodeIsDrawnScaledByATranslationOfAtMost1e8) {
  fixture.build({{"Far", {1e8f, 1e8f, 1e8f}}});
  engine.viewport = {0, 0, 480, 480};  // a square viewport: the frame matrix is the camera's
  ASSERT_EQ(bind().code, 0);
  engine.clear();
  ASSERT_EQ(scene->Render().code, 0);
  ASSERT_EQ(engine.worlds.size(), 1u);
  const matrix& w = engine.worlds[0];
  EXPECT_NEAR(w.m[0][0], 1.0f / 3.0f, 1e-6);
  EXPECT_NEAR(w.m[2][2], 1.0f / 3.0f, 1e-6);
  EXPECT_NEAR(w.m[0][3], 1e8f / 3.0f, 10.0f);
  EXPECT_NEAR(w.m[1][3], 1e8f / 3.0f, 10.0f);
}

TEST_F(SceneStreamTest, StaleIndicesAreSkipped) {
  fixture.addLight(200);  // a light node the table does not hold
  fixture.nodeAt(3).SetTypeIndex(9);  // a mesh node without its object
  portDefinitions() = {definition("", -1, {}), definition("Old", 7, {})};
  portDefinitions()[1].hides.push_back(CPortHide{});
  portDefinitions()[1].hides[0].nodeIndex = 99;  // resolved for an earlier, larger scene
  ASSERT_EQ(bind().code, 0);
  engine.clear();
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(drawnPerPass(engine), "0");
  EXPECT_EQ(engine.lightFlags[0] & kLightOn, 0);
  ViewState vs = fixture.table.viewState();
  vs.SetCurrentCamera(5);  // a current camera beyond the cameras draws nothing
  fixture.table.SetViewState(vs);
  engine.clear();
  EXPECT_EQ(scene->Render().code, 0);
  EXPECT_EQ(engine.count("RenderMesh"), 0);
}

TEST_F(SceneStreamTest, OpaqueFirstThenTransparentInTheEnginesOrder) {
  fixture.table.SlotRecords<object>(kSlotObjects)[0].SetFlags(kObjectTransparent);
  ASSERT_EQ(bind().code, 0);
  engine.clear();
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(drawnPerPass(engine), "10");
  engine.order = 0;
  fixture.table.SlotRecords<object>(kSlotObjects)[0].SetFlags(0);
  engine.clear();
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_EQ(drawnPerPass(engine), "10");  // from the far end
}

// A second engine interface that casts shadows: what it was asked.
class ShadowEngine final : public IRender2 {
 public:
  int ShadowsOn() override { return 1; }
  int32_t CastShadow(int, unsigned short object, double) override {
    cast.push_back(object);
    return 0;
  }
  int32_t DrawShadows(int) override { return ++drawn, 0; }
  int32_t GetDeviceInfo(RenderDeviceInfo*) override { return 1; }
  int32_t SelectFullscreenDevice(const char*) override { return 1; }
  int32_t Operation5() override { return 0; }
  int32_t Operation6() override { return 0; }
  std::vector<unsigned short> cast;
  int drawn = 0;
};

// Per node and per frame, what the engine is asked beyond the meshes: a node that tests
// its box and lies outside is skipped (its faces not counted), only a node marked for it
// casts a shadow, a light is on while its node is shown, and an animated material's frame
// is the current frame x 50 / its period.
TEST_F(SceneStreamTest, BoxesShadowsLightsAndMaterialFramesOfAFrame) {
  fixture.addLight(0);
  fixture.addMaterials({"still", "moving", "background"});
  fixture.materialAt(0).SetFramePeriod(0);
  fixture.materialAt(1).SetFramePeriod(20);
  fixture.materialAt(2).SetFramePeriod(0);
  fixture.nodeAt(2).SetFlags(kNodeCastsShadow);
  fixture.nodeAt(3).SetFlags(kNodeBoxTest);
  fixture.table.SyncDirectory(0);
  ShadowEngine second;
  ASSERT_EQ(scene->Init(&fixture.table, 0, &engine, &second).code, 0);
  engine.boxInside = 0;
  playState = 1;
  ASSERT_EQ(scene->Render().code, 0);  // play starts at frame 0
  EXPECT_EQ(drawnPerPass(engine), "0");
  EXPECT_EQ(scene->faceCount(), 2) << "the skipped node's faces are not counted";
  EXPECT_EQ(second.cast, std::vector<unsigned short>{0});
  EXPECT_EQ(second.drawn, 1);
  EXPECT_EQ(engine.lightFlags[0] & kLightOn, kLightOn);

  engine.clear();
  engine.boxInside = 1;
  fixture.nodeAt(0).SetFlags(kNodeHidden);
  now += 400;  // ten frames of 40 ms
  ASSERT_EQ(scene->Render().code, 0);
  EXPECT_FLOAT_EQ(fixture.frames().current(), 10.0f);
  EXPECT_EQ(engine.count("SetMaterialFrame 25 1"), 1);  // trunc(10 x 50 / 20)
  EXPECT_EQ(engine.count("SetMaterialFrame"), 1) << "materials without a period stay";
  EXPECT_EQ(drawnPerPass(engine), "01");
  EXPECT_EQ(scene->faceCount(), 4);
  EXPECT_EQ(engine.lightFlags[0] & kLightOn, 0) << "the light's node is hidden";
  EXPECT_EQ(second.cast, (std::vector<unsigned short>{0, 0}));
}

TEST_F(SceneStreamTest, NoCamerasFailsInit) {
  fixture.table.Clear(fixture.table.slotIndex(kSlotCameras));
  const ErrorStatus s = bind();
  EXPECT_EQ(s.code, kCheck);
  EXPECT_EQ(s.text, "No Cameras in 3D-Base");
  EXPECT_EQ(scene->IsValid(), 0);
}

TEST_F(SceneStreamTest, InitWithoutAnEngineOrATableFails) {
  EXPECT_EQ(scene->Init(&fixture.table, 0, nullptr, nullptr).code, RenderError::NotInitialized);
  EXPECT_EQ(scene->Init(nullptr, 0, &engine, nullptr).text, "No Data to Init Scene");
  EXPECT_EQ(scene->IsValid(), 0);
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(SceneStreamTest, ARepeatedInitKeepsExactlyOneTrack) {
  ASSERT_EQ(bind().code, 0);
  ASSERT_EQ(bind().code, 0);
  int tracks = 0;
  for (int slot = 1; slot < bus->streamCount(); ++slot)
    if (bus->streamName(slot) && std::string(bus->streamName(slot)) == "TRACK") {
      ++tracks;
      EXPECT_EQ(bus->streamAt(slot), sceneTrack);
    }
  EXPECT_EQ(tracks, 1);
}

TEST_F(SceneStreamTest, TheAmbientColourIsBrightenedOnce) {
  fixture.addEnvironment(color{100, 0, 255});
  ASSERT_EQ(bind().code, 0);
  EXPECT_EQ(engine.ambient, (color{138, 63, 255}));  // c + 0.25 (255 - c), truncated
  ASSERT_EQ(bind().code, 0);
  EXPECT_EQ(engine.ambient, (color{100, 0, 255}));
  SceneSettings settings = fixture.table.settings();
  settings.SetFloat(SceneSettings::kAmbientBrightening, 7.0f);  // beyond 1: white at most
  fixture.table.SetSettings(settings);
  ASSERT_EQ(bind().code, 0);
  EXPECT_EQ(engine.ambient, (color{255, 255, 255}));
}

// ---- the frame advance on its own ----

struct AdvanceCase {
  int playState, lastPlayState;
  float first, last, current, ms;
  bool timeBased;
  uint32_t base, now;
  float expected;
};

TEST(FrameAdvance, ByPlayStateAndClock) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const AdvanceCase cases[] = {
      {0, 1, 0, 10, 4, 40, true, 0, 5000, 4},            // stopped
      {1, 0, 10, 20, 10, 40, true, 0, 5000, 10},         // a range starting at 10 starts at 10
      {1, 1, 10, 20, 10, 40, true, 5000, 5080, 12},      // two frames later
      {-1, 0, 10, 20, 15, 40, true, 0, 5000, 15},        // backward from where it is
      {-1, -1, 10, 20, 15, 40, true, 5200, 5000, 15},    // backward: the base lies ahead by (15 - 10) frames
      {-1, -1, 10, 20, 15, 40, true, 5200, 5080, 13},
      {1, 1, 0, 100, 0, 40, true, 0xFFFFFFF0u, 24, 1},   // across the clock's wrap: 40 ms
      {1, 1, 0, 100, 0, 0, true, 1000, 1080, 2},         // 0 ms per frame counts as 40
      {1, 1, 0, 100, 0, nan, true, 1000, 1080, 2},
      {1, 1, 0, 10, 3, 40, false, 0, 0, 4},              // not time-based: one per pass
      {-1, -1, 0, 10, 3, 40, false, 0, 0, 2},
      {1, 1, 5, 5, 3, 40, false, 0, 0, 5},               // first = last
  };
  for (const AdvanceCase& c : cases) {
    FrameClock clock{c.lastPlayState, c.base};
    FrameAdvanceInput in{c.playState, c.first, c.last, c.current, c.ms, c.timeBased, c.now};
    EXPECT_FLOAT_EQ(advanceFrame(clock, in), c.expected) << c.playState << " " << c.current << " " << c.now;
    EXPECT_EQ(clock.lastPlayState, c.playState);
  }
}

TEST(FrameAdvance, ARestartedPlayKeepsTheFrameItStartsFrom) {
  FrameClock clock;
  FrameAdvanceInput in{1, 10, 20, 13, 40, true, 1000};
  EXPECT_FLOAT_EQ(advanceFrame(clock, in), 13);
  in.current = 13, in.now = 1040;
  EXPECT_FLOAT_EQ(advanceFrame(clock, in), 14);
}

// ---- the depth order ----

TEST(DepthOrder, AStrictWeakOrderWithKeysThatAreNoNumbersLast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<node> nodes(6);
  const float keys[] = {3.0f, nan, 1.0f, INFINITY, 2.0f, 1.0f};
  for (int i = 0; i < 6; ++i) nodes[i].Reset(), nodes[i].SetDepthKey(keys[i]);
  setDepthSortNodes(nodes.data(), 6);
  for (uint16_t a = 0; a < 6; ++a) {
    EXPECT_FALSE(NodeDepthBefore(a, a));
    for (uint16_t b = 0; b < 6; ++b) {
      if (NodeDepthBefore(a, b)) EXPECT_FALSE(NodeDepthBefore(b, a));
      EXPECT_EQ(CompareNodeDepth(&a, &b), NodeDepthBefore(a, b) ? -1 : NodeDepthBefore(b, a) ? 1 : 0);
    }
  }
  std::vector<uint16_t> order = {0, 1, 2, 3, 4, 5};
  std::sort(order.begin(), order.end(), &NodeDepthBefore);
  EXPECT_EQ(nodes[order[0]].depthKey(), 1.0f);
  EXPECT_EQ(nodes[order[3]].depthKey(), 3.0f);
  EXPECT_FALSE(std::isfinite(nodes[order[4]].depthKey()));
  EXPECT_FALSE(std::isfinite(nodes[order[5]].depthKey()));
  setDepthSortNodes(nullptr, 0);
}

}  // namespace
