// C3DPort over a recording engine: its viewports from the port definitions, the scene
// it binds, a lost surface, and its info lines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "viewer/bitbutton.h"
#include "viewer/port3d.h"
#include "viewer_testing.h"

namespace {

// The top bit is set, so the cast makes this a negative number, the form in which status codes are
// compared here.
constexpr int32_t kSurfaceLost = static_cast<int32_t>(0x887601C2);

// A name too long for its array is cut. The last byte of each array is never written here, so a
// full-length name ends properly only if CPortDef starts with a zero there.
CPortDef named(const char* name, const char* cameraName, int left, int top, int right, int bottom) {
  CPortDef d;
  std::strncpy(d.name, name, sizeof d.name - 1);
  std::strncpy(d.camera, cameraName, sizeof d.camera - 1);
  d.left = left, d.top = top, d.right = right, d.bottom = bottom;
  return d;
}

// The base class supplies the scene, the recording engine, the bus and the table. The port here
// adds the window side, and once it is initialised its Fini decides how long the scene lives.
class Port3DTest : public SceneStreamTest {
 protected:
  // A port over the right half of the view.
  ErrorStatus open() { return open(port); }
  // The rectangle must be set before Create, which turns the fractions into pixels, and the scene
  // and engine before Init, which uses both. A failed Create is reported as a generic error
  // without reaching Init.
  ErrorStatus open(C3DPort& p) {
    p.SetRect(0.5f, 0.0f, 1.0f, 1.0f);
    if (!p.Create(0, "View", &host)) return ErrorStatus(RenderError::Generic);
    p.SetScene(scene);
    p.SetRender(&engine, nullptr);
    return p.Init(&fixture.table);
  }
  void TearDown() override {
    port.Fini();  // takes the scene stream off the bus, which deletes it
    // Cleared before the base TearDown runs, so that it finds no pointer to the deleted stream.
    scene = nullptr;
    SceneStreamTest::TearDown();
  }

  // Declared before the port, so it is destroyed after it and the port's parent outlives the port.
  PortHost host;
  C3DPort port;
};

// Viewports are fractions of the whole view, not of the port, hence a left edge of 0.5 for a port
// over the right half.
TEST_F(Port3DTest, WithoutDefinitionsOneViewportCoversThePort) {
  ASSERT_EQ(open().code, 0);
  ASSERT_EQ(engine.viewports.size(), 1u);
  EXPECT_FLOAT_EQ(engine.viewports[0].left, 0.5f);
  EXPECT_FLOAT_EQ(engine.viewports[0].right, 1.0f);
  EXPECT_FLOAT_EQ(engine.viewports[0].bottom, 1.0f);
  EXPECT_EQ(port.IsValid(), 1);
}

// Init puts an unnamed definition for the whole port at the front of the shared list, so three
// definitions become four and "A" moves to index 1, in the list and among the viewports alike.
TEST_F(Port3DTest, NamedDefinitionsGetTheWholePortFirstAndTheirCameras) {
  portDefinitions() = {named("A", "Side", 0, 0, 320, 240), named("B", "", 320, 240, 640, 480),
                       named("C", "Nobody", 0, 240, 320, 480)};
  ASSERT_EQ(open().code, 0);
  ASSERT_EQ(portDefinitions().size(), 4u);
  EXPECT_STREQ(portDefinitions()[0].name, "");
  ASSERT_EQ(engine.viewports.size(), 4u);
  // The definition is scaled into the port: 320 of 640 is half of a port that spans 0.5 to 1.0, so
  // the right edge lands on 0.75. 240 of 480 over the full height gives 0.5.
  const CFRect& a = engine.viewports[1];
  EXPECT_FLOAT_EQ(a.left, 0.5f);
  EXPECT_FLOAT_EQ(a.right, 0.75f);
  EXPECT_NEAR(a.bottom, 0.5f, 1e-6);
  EXPECT_EQ(portDefinitions()[1].cameraIndex, 1);   // "Side"
  EXPECT_EQ(portDefinitions()[2].cameraIndex, -1);  // follows the view's camera
  EXPECT_EQ(portDefinitions()[3].cameraIndex, 0);   // no such camera: camera 0
}

// Each level puts its own line in front of the text from below, so the engine's text comes last. A
// mesh failure passes through the scene and therefore has one line more than a group or viewport
// failure.
TEST_F(Port3DTest, InitFailures) {
  struct Case {
    const char* call;
    int32_t code;
    const char* text;
  } cases[] = {
      {"InitGroup", 0x1234, "Can't init Group\nengine text"},
      {"InitViewports", 0x55, "Can't init Viewports\nengine text"},
      {"InitMeshes", -3, "InitScene failed\nInitMeshes failed\nengine text"},
  };
  for (const Case& c : cases) {
    // The fixture is set up anew for each row, since the Fini of the row before lets go of the
    // scene. The port is a fresh one too.
    SetUp();
    C3DPort other;
    engine.failures[c.call] = c.code;
    const ErrorStatus s = open(other);
    EXPECT_NE(s.code, 0) << c.call;
    EXPECT_EQ(s.text, c.text) << c.call;
    EXPECT_EQ(other.IsValid(), 0) << c.call;
    // Fini has to work after a failed Init as well, when only part of the port was set up.
    other.Fini();
  }
}

TEST_F(Port3DTest, ALostSurfaceIsRestoredAndTheSceneDrawnOnceMore) {
  ASSERT_EQ(open().code, 0);
  // Forgets the calls made by Init, so the counts below belong to Render alone.
  engine.clear();
  // With this flag a failure is reported a single time, so the second BeginRender succeeds.
  // EndRender counts 1 because the first, failed begin needs no end.
  engine.onceOnly = true;
  engine.failures["BeginRender"] = kSurfaceLost;
  EXPECT_EQ(port.Render().code, 0);
  EXPECT_EQ(engine.count("Restore"), 1);
  EXPECT_EQ(engine.count("BeginRender"), 2);
  EXPECT_EQ(engine.count("EndRender"), 1);
  // Now the failure stays and Restore fails too. The status then carries the code of Restore, not
  // the lost-surface code that led to it.
  engine.onceOnly = false;
  engine.failures["BeginRender"] = kSurfaceLost;
  engine.failures["Restore"] = 0x66;
  const ErrorStatus s = port.Render();
  EXPECT_EQ(s.code, 0x66);
  EXPECT_EQ(s.text, "Render Scene failed\nengine text");
}

// The string passes data both ways: on entry it chooses the local or the global line, on return it
// holds the result. Without a choice, or without a valid current node, the line about the faces is
// given.
TEST_F(Port3DTest, InfoDescribesTheCurrentNodeOrTheFaces) {
  ASSERT_EQ(open().code, 0);
  ASSERT_EQ(port.Render().code, 0);
  std::string text;
  port.Info(text);
  EXPECT_EQ(text, "3D-port 'View', Faces: 4");
  // This is a copy, so a change takes effect only once SetViewState writes it back.
  ViewState vs = fixture.table.viewState();
  vs.SetCurrentNode(2);
  fixture.table.SetViewState(vs);
  NodeTransform& xf = fixture.xf(2);
  // A rotation of 270 is shown as the equal turn of -90, being 270 - 360.
  xf.SetPosition({1, 2, 3}), xf.SetRotation({0, 0, 270}), xf.SetScale({2, 1, 1});
  text = "LOCAL";
  port.Info(text);
  EXPECT_EQ(text, "A local   mov 1.0 2.0 3.0  rot 0.0 0.0 -90.0 scale 2.00 1.00 1.00");
  text = "GLOBAL";
  port.Info(text);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the line and leaves the rest open.
  EXPECT_EQ(text.rfind("A world   mov 0.0 10.0 0.0", 0), 0u) << text;
  vs.SetCurrentNode(77);  // a current node the table does not hold
  fixture.table.SetViewState(vs);
  text = "LOCAL";
  port.Info(text);
  EXPECT_EQ(text, "3D-port 'View', Faces: 4");
}

// Each part of the local line shows from a sum of 0.01 on (scale: its distance from 1).
TEST_F(Port3DTest, TheInfoLineLeavesOutPartsBelowOneHundredth) {
  ASSERT_EQ(open().code, 0);
  ViewState vs = fixture.table.viewState();
  vs.SetCurrentNode(2);
  fixture.table.SetViewState(vs);
  const float above = 0.015625f, below = 0.0078125f;  // exact in binary, either side of 0.01
  // Parts are judged by the unrounded values: 0.015625 shows its part even though one decimal
  // prints it as 0.0. Negative amounts count by their size. The scale 1 - 0.015625 is 0.984375 and
  // prints as 0.98.
  const struct {
    CVector position, rotation, scale;
    const char* line;
  } rows[] = {
      {{below, 0, 0}, {0, below, 0}, {1, 1, 1 + below}, "A local "},
      {{above, 0, 0}, {0, 0, 0}, {1, 1, 1}, "A local   mov 0.0 0.0 0.0"},
      {{0, 0, 0}, {0, 0, -above}, {1, 1, 1}, "A local   rot 0.0 0.0 -0.0"},
      {{0, 0, 0}, {0, 0, 0}, {1 - above, 1, 1}, "A local  scale 0.98 1.00 1.00"},
  };
  for (const auto& row : rows) {
    NodeTransform& xf = fixture.xf(2);
    xf.SetPosition(row.position), xf.SetRotation(row.rotation), xf.SetScale(row.scale);
    std::string text = "LOCAL";
    port.Info(text);
    EXPECT_EQ(text, row.line);
  }
}

TEST_F(Port3DTest, FiniTakesTheSceneOffTheBus) {
  ASSERT_EQ(open().code, 0);
  port.Fini();
  // A slot may have no name. The null pointer is replaced first, because a std::string must not be
  // built from one.
  for (int slot = 1; slot < bus->streamCount(); ++slot)
    EXPECT_NE(bus->streamName(slot) ? std::string(bus->streamName(slot)) : "", "DATA");
  EXPECT_EQ(engine.count("FiniViewports"), 1);
  EXPECT_TRUE(host.children().empty());
}

// The engine switch drops the engine from every port and then destroys it: what the
// scene holds in it is released before, and nothing reaches it afterwards.
TEST_F(Port3DTest, DroppingTheEngineReleasesTheSceneWhileTheEngineLives) {
  // Held by pointer so that it can be destroyed in mid-test while the port and the scene live on.
  auto doomed = std::make_unique<RecordingEngine>();
  port.SetRect(0.5f, 0.0f, 1.0f, 1.0f);
  ASSERT_TRUE(port.Create(0, "View", &host));
  port.SetScene(scene);
  port.SetRender(doomed.get(), nullptr);
  ASSERT_EQ(port.Init(&fixture.table).code, 0);
  doomed->clear();
  // This must come before the engine is destroyed, since the scene still needs it to release its
  // lights, materials and meshes.
  port.SetRender(nullptr, nullptr);
  for (const char* call : {"FiniLights", "FiniMaterials", "FiniMeshes", "FiniViewports"})
    EXPECT_EQ(doomed->count(call), 1) << call;
  EXPECT_EQ(scene->engine(), nullptr);
  doomed.reset();
  // A new engine whose group cannot be made leaves the scene unbound ...
  engine.failures["InitGroup"] = 0x1234;
  port.SetRender(&engine, nullptr);
  EXPECT_NE(port.Init(&fixture.table).code, 0);
  // The scene gets its engine only after the group exists, so a failed Init leaves no half-bound
  // scene behind.
  EXPECT_EQ(scene->engine(), nullptr);
  // ... and one that works binds the table the scene kept.
  engine.failures.clear();
  port.SetRender(nullptr, nullptr);
  port.SetRender(&engine, nullptr);
  // No table is passed here; the scene falls back on the one from the earlier Init.
  ASSERT_EQ(port.Init(nullptr).code, 0);
  EXPECT_EQ(port.IsValid(), 1);
  EXPECT_EQ(scene->table(), &fixture.table);
}

// Follows a bitmap button from Init through drawing and a click to Fini. The comparisons cover the
// full list of engine calls, so their order counts and any extra call fails.
TEST_F(Port3DTest, ABitPortShowsItsMaterialAsTheBackground) {
  fixture.addMaterials({"Image", "Back"});
  fixture.materialAt(0).SetWidth(320), fixture.materialAt(0).SetHeight(200);
  CBitButton button;
  button.commandId = 33001;
  button.SetRect(0.0f, 0.5f, 0.25f, 1.0f);
  ASSERT_EQ(button.Create(1, "Button", &host), 1);
  button.SetRender(&engine, nullptr);
  engine.clear();
  ASSERT_EQ(button.Init(&fixture.table).code, 0);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"InitGroup 1", "InitTransforms", "InitViewports 1",
                                                    "InitMaterials 1", "SetBackground 0"}));
  ASSERT_EQ(engine.viewports.size(), 1u);
  EXPECT_FLOAT_EQ(engine.viewports[0].top, 0.5f);
  EXPECT_FLOAT_EQ(engine.viewports[0].right, 0.25f);
  engine.clear();
  EXPECT_EQ(button.Render().code, 0);
  // No mesh is drawn: the material was set as the background, so clearing the viewport is what
  // puts the picture on the screen.
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetCurrentViewport 0", "Clear 1 0"}));
  // Pressing shows frame 1, releasing frame 0 and clicks.
  engine.clear();
  lv::MSG down{}, up{};
  down.message = lv::WM_LBUTTONDOWN, up.message = lv::WM_LBUTTONUP;
  button.Dispatch(down);
  button.Dispatch(up);
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetMaterialFrame 1 0", "SetMaterialFrame 0 0"}));
  ASSERT_EQ(host.posted().size(), 1u);
  std::string info;
  // The qualified name skips the button's own Info, which would give its pressed and enabled state
  // instead of the bitmap's size.
  button.CBitPort::Info(info);
  EXPECT_EQ(info, "Bitmap 'Button', 320x200");
  engine.failures["Clear"] = 0x42;
  EXPECT_EQ(button.Render().text, "Render Bitmap failed\nengine text");
  button.Fini();
  EXPECT_EQ(button.IsValid(), 0);
}

// Create alone succeeds, but the failed Init must leave the port invalid, so having a window is
// not enough.
TEST_F(Port3DTest, ABitPortWithoutMaterialsFailsItsInit) {
  CBitPort bitmap;
  ASSERT_EQ(bitmap.Create(1, "Bitmap", &host), 1);
  bitmap.SetRender(&engine, nullptr);
  EXPECT_NE(bitmap.Init(&fixture.table).code, 0);
  EXPECT_EQ(bitmap.IsValid(), 0);
}

}  // namespace
