// The navigation controller without a display: its motion step, its drag, the cursor
// wrapping inside the port, the one mouse capture it holds, and the CONTROL vocabulary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "scene/scenetables.h"
#include "viewer/fly.h"
#include "viewer/flyevents.h"
#include "viewer/flysite.h"
#include "viewer/port3d.h"
#include "viewer_testing.h"

namespace {

// The view side: a port parent with a pointer the test moves, recorded warps, cursors,
// posted keys and capture calls.
class FakeSite : public PortHost, public FlySite {
 public:
  FakeSite() : PortHost({0, 0, 100, 80}) {}
  void pointerPosition(int& x, int& y) const override { x = px, y = py; }
  void warpPointer(int x, int y) override {
    px = x, py = y;
    warps.push_back({x, y});
  }
  void setPortCursor(const std::string& name) override { cursors.push_back(name); }
  void showCursor(bool show) override { shown = show; }
  bool keyDown(uint32_t key) const override {
    return (key == lv::VK_SHIFT && shift) || (key == lv::VK_CONTROL && ctrl) || (key == lv::VK_MENU && alt);
  }
  void postKeyDown(uint32_t key) override { keys.push_back(key); }
  CPort* capturingPort() const override { return capture(); }
  FlySite* flySite() override { return this; }
  void setCapture(CPort* port) override {
    PortHost::setCapture(port);
    port ? ++captures : ++releases;
  }

  int px = 50, py = 40;
  bool shift = false, ctrl = false, alt = false, shown = true;
  int captures = 0, releases = 0;
  std::vector<std::pair<int, int>> warps;
  std::vector<std::string> cursors;
  std::vector<uint32_t> keys;
};

// A stream that keeps every message under its name: path and payload.
class Recorder : public QXRClient {
 public:
  struct Message {
    std::string path;
    std::vector<unsigned char> payload;
    int readInt(size_t at) const {
      int v = 0;
      if (at + 4 <= payload.size()) std::memcpy(&v, payload.data() + at, 4);
      return v;
    }
    float readFloat(size_t at) const {
      float v = 0;
      if (at + 4 <= payload.size()) std::memcpy(&v, payload.data() + at, 4);
      return v;
    }
  };
  int handleMessage() override {
    Message m;
    m.path = bus->currentPath->getComponent(0, 3);
    m.payload.resize(static_cast<size_t>(bus->messageSize()));
    if (!m.payload.empty()) bus->readBytes(m.payload.data(), static_cast<int>(m.payload.size()));
    messages.push_back(m);
    return 0;
  }
  std::vector<Message> named(const std::string& path) const {
    std::vector<Message> out;
    for (const Message& m : messages)
      if (m.path == path) out.push_back(m);
    return out;
  }
  std::vector<Message> messages;
};

class FlyTest : public SceneStreamTest {
 protected:
  void SetUp() override {
    SceneStreamTest::SetUp();
    saved = configSettings();
    configSettings().mouseSensitivity = 1.0f;
    configSettings().velocityStep = 1.0f;
    configSettings().inertia = 4.0f;
    configSettings().horizontalMove = 0;
    configSettings().localMode = 0;
    configSettings().mouseEnable = 1;
    configSettings().mouseVisible = 1;
    for (const char* name : {"MAIN", "TRACK", "NET"}) bus->addStream(name, &recorder[name[0] == 'M' ? 0 : name[0] == 'T' ? 1 : 2], "X");
    port.SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(port.Create(0, "View", &site));
    port.SetScene(scene);
    fly = new IFlyController(*bus);
    port.SetController(fly);
    port.SetRender(&engine, nullptr);
    ASSERT_EQ(port.Init(&fixture.table).code, 0);
    recorder[0].messages.clear();
    site.cursors.clear();
  }
  void TearDown() override {
    port.Fini();
    scene = nullptr;
    for (Recorder& r : recorder) bus->deleteStream(&r);
    configSettings() = saved;
    SceneStreamTest::TearDown();
  }

  // One idle cycle of the controller, then the bus delivers what it wrote.
  void cycle() {
    fly->handleCycle();
    bus->handleMessage();
  }
  void deliver() { bus->handleMessage(); }
  void message(const char* path, const std::vector<float>& floats) {
    bus->writePath(path);
    for (float f : floats) bus->writeFloat(f);
    bus->writePath(":SYS.NOTHING");
    deliver();
  }
  void messageInt(const char* path, int value) {
    bus->writePath(path);
    bus->writeInt(value);
    deliver();
  }
  void messageText(const char* path, const char* text) {
    bus->writePath(path);
    bus->writeString(text);
    deliver();
  }
  NodeTransform& current() { return fixture.xf(fixture.table.viewState().currentNode() == kNone ? 0 : fixture.table.viewState().currentNode()); }
  size_t undoSaves() const { return recorder[1].named("TRACK.UNDO.SAVE").size(); }

  ConfigSettings saved;
  FakeSite site;
  C3DPort port;
  IFlyController* fly = nullptr;
  Recorder recorder[3];  // MAIN, TRACK, NET
};

TEST(FlyStep, ScaleTurnAndMoveByModifiers) {
  ConfigSettings cfg;
  cfg.mouseSensitivity = 1.0f;
  cfg.velocityStep = 1.0f;
  const float e02 = std::exp(0.2f);
  struct Case {
    const char* what;
    FlyInput in;
    CVector scale;
    bool apply;
  } cases[] = {
      {"Ctrl+Shift, 100 right, drag", {100, 0, true, true, false, true}, {e02, e02, e02}, true},
      {"Ctrl+Shift, 100 right, no drag", {100, 0, true, true, false, false}, {e02, e02, e02}, false},
      {"Ctrl, 100 right", {100, 0, false, true, false, true}, {e02, 1, 1}, true},
      {"Ctrl, 100 up", {0, -100, false, true, false, true}, {1, 1, e02}, true},
      {"Ctrl+Alt, 100 right", {100, 0, false, true, true, true}, {e02, 1, 1 / e02}, true},
      // Vertical travel counts with Shift and Alt as much as sideways travel: upward
      // (dy < 0) grows, and a diagonal adds both.
      {"Ctrl+Shift, 100 up", {0, -100, true, true, false, true}, {e02, e02, e02}, true},
      {"Ctrl+Shift, 100 down", {0, 100, true, true, false, true}, {1 / e02, 1 / e02, 1 / e02}, true},
      {"Ctrl+Shift, 50 right and 50 up", {50, -50, true, true, false, true}, {e02, e02, e02}, true},
      {"Ctrl+Shift, 100 right and 100 down", {100, 100, true, true, false, true}, {1, 1, 1}, true},
      {"Ctrl+Alt, 100 up", {0, -100, false, true, true, true}, {e02, 1, 1 / e02}, true},
      {"Ctrl+Shift, far beyond", {1000000, 0, true, true, false, true}, {1024, 1024, 1024}, true},
      {"Ctrl+Shift, far back", {-1000000, 0, true, true, false, true}, {1 / 1024.f, 1 / 1024.f, 1 / 1024.f}, true},
  };
  for (const Case& c : cases) {
    FlyState state;
    FlyMotion m = flyStep(state, c.in, cfg);
    EXPECT_NEAR(m.scale.x, c.scale.x, 1e-3f * c.scale.x) << c.what;
    EXPECT_NEAR(m.scale.y, c.scale.y, 1e-3f * c.scale.y) << c.what;
    EXPECT_NEAR(m.scale.z, c.scale.z, 1e-3f * c.scale.z) << c.what;
    EXPECT_EQ(m.apply, c.apply) << c.what;
  }
}

TEST(FlyStep, AltMovesAndAPlainDragTurnsThroughTheSmoothing) {
  ConfigSettings cfg;
  cfg.mouseSensitivity = 1.0f;
  cfg.velocityStep = 2.0f;
  cfg.inertia = 4.0f;
  FlyState state;
  FlyMotion alt = flyStep(state, {10, 5, false, false, true, true}, cfg);
  EXPECT_FLOAT_EQ(alt.move.x, 10 * 2 * 0.2f);
  EXPECT_FLOAT_EQ(alt.move.z, -5 * 2 * 0.2f);
  // A drag of 10 right: p = 2 enters the turn and, a twentieth of it, the smoothing;
  // then k x smoothed is added and the turn scaled by -1/16.
  FlyState fresh;
  FlyMotion turn = flyStep(fresh, {10, 0, false, false, false, true}, cfg);
  EXPECT_FLOAT_EQ(fresh.smoothed.x, 2 * 0.05f);
  EXPECT_FLOAT_EQ(turn.turn.x, (2 + 4 * 0.1f) * -0.0625f);
  EXPECT_TRUE(turn.report);
  // Shift exchanges y and z of the turn in a drag.
  FlyState shifted;
  FlyMotion s = flyStep(shifted, {0, 10, true, false, false, true}, cfg);
  EXPECT_FLOAT_EQ(s.turn.y, 0.0f);
  EXPECT_FLOAT_EQ(s.turn.z, (2 + 4 * 0.1f) * -0.0625f);
}

TEST(FlyStep, HorizontalMoveRaisesTheHeightByTheSpeedStep) {
  ConfigSettings cfg;
  cfg.horizontalMove = 1;
  cfg.velocityStep = 3.0f;
  FlyState state;
  state.keyMove = 5.0f;
  FlyMotion m = flyStep(state, {0, 0, false, false, false, true}, cfg);
  EXPECT_FLOAT_EQ(state.height, 3.0f);
  EXPECT_FLOAT_EQ(m.move.y, 0.75f);
  EXPECT_FLOAT_EQ(m.turn.y, 0.0f);
  EXPECT_FLOAT_EQ(state.keyMove, 0.0f);
}

TEST(FlyStep, SpeedStepAndSettingsStayUsable) {
  float step = 1.0f;
  for (int i = 0; i < 2000; ++i) step = scaledSpeedStep(step, 2.0f);
  EXPECT_EQ(step, kSpeedStepMax);
  for (int i = 0; i < 2000; ++i) step = scaledSpeedStep(step, 0.5f);
  EXPECT_EQ(step, kSpeedStepMin);
  EXPECT_EQ(scaledSpeedStep(NAN, 2.0f), 1.0f);
}

// Numeric 2 and 8 (sensitivity), 4 and 6 (inertia): the same limits as the speed step,
// by size; 0 becomes 0.001, and NaN the setting's default.
TEST(FlyStep, SensitivityAndInertiaStayWithinTheirLimits) {
  const float inf = INFINITY;
  struct Case {
    const char* what;
    float value, factor;
    int presses;
    float expected;
  } cases[] = {
      {"doubled", 3.0f, 2.0f, 1, 6.0f},
      {"halved", 3.0f, 0.5f, 1, 1.5f},
      {"0 halved", 0.0f, 0.5f, 1, 0.001f},
      {"0 doubled", 0.0f, 2.0f, 1, 0.001f},
      {"doubled 2000 times", 1.0f, 2.0f, 2000, kSettingMax},
      {"halved 2000 times", 1.0f, 0.5f, 2000, kSettingMin},
      {"0.001 halved", 0.001f, 0.5f, 1, kSettingMin},
      {"1000 doubled", 1000.0f, 2.0f, 1, kSettingMax},
      {"infinite", inf, 0.5f, 1, kSettingMax},
      {"negative doubled", -3.0f, 2.0f, 1, -6.0f},
      {"negative doubled 2000 times", -1.0f, 2.0f, 2000, -kSettingMax},
      {"NaN", NAN, 2.0f, 1, 7.0f},
  };
  for (const Case& c : cases) {
    float v = c.value;
    for (int i = 0; i < c.presses; ++i) v = scaledSetting(v, c.factor, 7.0f);
    EXPECT_FLOAT_EQ(v, c.expected) << c.what;
  }
}

// A sensitivity or inertia from the configuration beyond the limit, or not a number
// (and a speed step that is not a number), turns the camera by a finite angle.
TEST(FlyStep, ConfiguredSettingsOutOfRangeTurnByFiniteAngles) {
  const float inf = INFINITY;
  for (float sens : {1.0f, inf, -inf, NAN})
    for (float inertia : {4.0f, inf, NAN}) {
      ConfigSettings cfg;
      cfg.mouseSensitivity = sens;
      cfg.inertia = inertia;
      cfg.velocityStep = NAN;
      FlyState state;
      FlyMotion m{};
      for (int i = 0; i < 3; ++i) m = flyStep(state, {10, 10, false, false, false, true}, cfg);
      EXPECT_TRUE(std::isfinite(m.turn.x) && std::isfinite(m.turn.y) && std::isfinite(m.turn.z))
          << "sensitivity " << sens << ", inertia " << inertia;
      EXPECT_NE(m.turn.x, 0.0f);
      const FlyMotion moved = flyStep(state, {10, 10, false, false, true, true}, cfg);  // Alt
      EXPECT_TRUE(std::isfinite(moved.move.x) && std::isfinite(moved.move.z)) << "sensitivity " << sens;
    }
}

TEST(FlyCursorNames, UnknownNamesGiveTheArrow) {
  struct Case {
    const char* name;
    FlyCursor cursor;
  } cases[] = {{"HAND", FlyCursor::Hand},      {"CUR_CROSS", FlyCursor::Cross}, {"CUR_DRAG", FlyCursor::Drag},
               {"CUR_LR", FlyCursor::LeftRight}, {"CUR_LINK", FlyCursor::Link},   {"", FlyCursor::Arrow},
               {"cur_cross", FlyCursor::Arrow}, {"CUR_NOTHING", FlyCursor::Arrow}};
  for (const Case& c : cases) EXPECT_EQ(flyCursorNamed(c.name), c.cursor) << c.name;
}

// What the controller answers each message: 0 for its vocabulary and for messages to
// other streams, 0xf0000006 for a command of its own it does not know.
TEST(FlyVocabulary, ResultsOfTheControlMessages) {
  // The bus keeps the result of the last stream a message reached: on a bus of its own
  // that is the controller's. No port and no table: the answers do not depend on them.
  QXRManager bus;
  IFlyController* fly = new IFlyController(bus);  // the bus owns it
  ASSERT_TRUE(fly->registered());
  const int unknown = static_cast<int>(0xf0000006);
  struct Case {
    const char* path;
    std::vector<int> ints;  // the payload: these ints, then the text when there is one
    const char* text;
    int result;
  } cases[] = {
      {":CONTROL.DMOV", {0, 0, 0, 0, 0, 0}, nullptr, 0},
      {":CONTROL.DOWN", {0}, nullptr, 0},
      {":CONTROL.UP", {0}, nullptr, 0},
      {":CONTROL.TARGET.MOUSE", {}, "Nobody", 0},
      {":CONTROL.TARGET.VIEW", {}, "Cam", 0},
      {":CONTROL.CURSOR.POS", {10, 10}, nullptr, 0},
      {":CONTROL.CURSOR.SHAPE", {}, "HAND", 0},
      {":CONTROL.MODIFY.SHIFT", {1}, nullptr, 0},
      {":CONTROL.MODIFY.CTRL", {1}, nullptr, 0},
      {":CONTROL.MODIFY.ALT", {1}, nullptr, 0},
      {":CONTROL.MODIFY", {0}, nullptr, 0},
      {":CONTROL.JUMP", {1}, nullptr, unknown},
      {":CONTROL", {1}, nullptr, unknown},
      {":CONTROL.TARGET", {}, "Cam", unknown},
      {":CONTROL.CURSOR", {}, "HAND", unknown},
      {":CONTROL.MODIFY.META", {1}, nullptr, unknown},
      {":MAIN.CONTROL.DMOV", {0, 0, 0, 0, 0, 0}, nullptr, 0},
      {":OTHER.JUMP", {1}, nullptr, 0},
  };
  for (const Case& c : cases) {
    bus.writePath(c.path);
    for (int v : c.ints) bus.writeInt(v);
    if (c.text) bus.writeString(c.text);
    bus.handleMessage();
    EXPECT_EQ(bus.lastResult(), c.result) << c.path;
  }
}

TEST_F(FlyTest, CtrlShiftWithoutADragScalesNothing) {
  site.ctrl = site.shift = true;
  cycle();
  site.px = 150;  // 100 pixels right
  fly->OnMouseMove();
  cycle();
  EXPECT_EQ(current().baseScale(), CVector(1, 1, 1));
  EXPECT_TRUE(recorder[0].named("MAIN.CONTROL.DMOV").empty());
}

TEST_F(FlyTest, OneHundredPixelsRightInADragScalesByE02) {
  site.ctrl = site.shift = true;
  fly->OnLButtonDown();
  cycle();
  site.px = 50 + 40;  // inside the port: no wrap
  fly->OnMouseMove();
  cycle();
  site.px = 50 + 40 + 60;  // beyond the right edge: wrapped, travel kept
  fly->OnMouseMove();
  cycle();
  // Two cycles of 40 and 60 pixels: e^0.08 x e^0.12 = e^0.2 on every axis.
  const CVector s = current().baseScale();
  EXPECT_NEAR(s.x, std::exp(0.2f), 1e-4f);
  EXPECT_NEAR(s.y, std::exp(0.2f), 1e-4f);
  EXPECT_NEAR(s.z, std::exp(0.2f), 1e-4f);
}

// The cursor's travel up or down the port in a Ctrl+Shift drag scales the node on every
// axis as sideways travel does: e^(A + B), upward growing.
TEST_F(FlyTest, CursorTravelInACtrlShiftDragScalesByItsBothComponents) {
  struct Case {
    const char* what;
    int dx, dy;
    float factor;
  } cases[] = {
      {"30 up", 0, -30, std::exp(0.06f)},
      {"30 down", 0, 30, std::exp(-0.06f)},
      {"20 right and 20 up", 20, -20, std::exp(0.08f)},
      {"25 left and 10 down", -25, 10, std::exp(-0.07f)},
      {"20 right and 20 down", 20, 20, 1.0f},
  };
  site.ctrl = site.shift = true;
  fly->OnLButtonDown();
  cycle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CVector before = current().baseScale();
    site.px += c.dx, site.py += c.dy;  // inside the port: no wrap
    fly->OnMouseMove();
    cycle();
    const CVector s = current().baseScale();
    EXPECT_NEAR(s.x / before.x, c.factor, 1e-4f);
    EXPECT_NEAR(s.y / before.y, c.factor, 1e-4f);
    EXPECT_NEAR(s.z / before.z, c.factor, 1e-4f);
  }
}

TEST_F(FlyTest, ClickWithoutMovementHoldsTheDragUntilTheNextClick) {
  // Every drag saves an undo point as it starts (the pose before it) and as it ends.
  fly->OnLButtonDown();
  deliver();
  EXPECT_EQ(undoSaves(), 1u);
  fly->OnLButtonUp();
  EXPECT_EQ(fly->Moving(), 1);
  EXPECT_EQ(port.NeedsRedraw(), 1);
  fly->OnLButtonDown();  // the next click ends it
  deliver();
  EXPECT_EQ(fly->Moving(), 0);
  EXPECT_EQ(undoSaves(), 2u);
  // Press, move and release: the drag ends at the release with an undo point.
  fly->OnLButtonDown();
  fly->OnMouseMove();
  fly->OnLButtonUp();
  deliver();
  EXPECT_EQ(fly->Moving(), 0);
  EXPECT_EQ(undoSaves(), 4u);
  EXPECT_EQ(site.cursors.back(), "");
}

TEST_F(FlyTest, TheCursorWrapsAtTheEdgeWithoutAJump) {
  fly->OnLButtonDown();
  cycle();
  ASSERT_EQ(site.cursors.back(), "CUR_CROSS");
  site.px = 99;  // past the area's right side (100 - 2)
  fly->OnMouseMove();
  cycle();
  ASSERT_EQ(site.warps.size(), 1u);
  EXPECT_EQ(site.warps[0], std::make_pair(99 - 97, 40));
  const std::vector<Recorder::Message> moves = recorder[0].named("MAIN.MOUSE.MOVE");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].readInt(0), 2);  // the reported cursor is where it now is
  EXPECT_EQ(moves[0].readInt(8), 1);  // drag flag
  // The next 3 pixels from the warped place are 3 pixels of travel, not -94.
  const CVector before = current().baseRotation();
  site.px = 5;
  cycle();
  const CVector after = current().baseRotation();
  EXPECT_LT(std::fabs(after.x - before.x) + std::fabs(after.y - before.y) + std::fabs(after.z - before.z), 1.0f);
  EXPECT_EQ(site.warps.size(), 1u);
}

TEST_F(FlyTest, APortUnderFourPixelsDoesNotWrap) {
  port.SetRect(0.0f, 0.0f, 0.03f, 1.0f);  // 3 pixels wide
  ASSERT_EQ(port.pixels().width(), 3);
  fly->OnLButtonDown();
  site.px = 40;
  cycle();
  site.px = -20;
  cycle();
  EXPECT_TRUE(site.warps.empty());
}

TEST_F(FlyTest, OneCaptureIsHeldAndReleasedOnce) {
  messageText(":CONTROL.CURSOR.SHAPE", "HAND");
  messageText(":CONTROL.CURSOR.SHAPE", "CUR_LINK");
  fly->OnLButtonDown();
  EXPECT_EQ(site.captures, 1);
  EXPECT_TRUE(fly->holdsCapture());
  EXPECT_EQ(site.cursors[0], "HAND");
  EXPECT_EQ(site.cursors[1], "CUR_LINK");
  fly->OnLButtonDown();  // drag ends
  EXPECT_EQ(site.releases, 1);
  EXPECT_FALSE(fly->holdsCapture());
  // Lost to the toolkit during a drag: nothing is released twice, and the next drag
  // takes the capture again.
  fly->OnLButtonDown();
  site.PortHost::setCapture(nullptr);
  cycle();
  EXPECT_FALSE(fly->holdsCapture());
  fly->OnLButtonDown();
  EXPECT_EQ(site.releases, 1);
  fly->OnLButtonDown();
  EXPECT_EQ(site.captures, 3);
  // The port's Fini releases what is held.
  port.Fini();
  EXPECT_EQ(site.releases, 2);
  EXPECT_EQ(site.capture(), nullptr);
}

TEST_F(FlyTest, DmovMovesOnlyInADragAndAShortOneLeavesTheRestZero) {
  const CVector start = current().basePosition();
  message(":CONTROL.DMOV", {1, 2, 3, 0, 0, 0});
  cycle();
  EXPECT_EQ(current().basePosition(), start);
  EXPECT_TRUE(recorder[0].named("MAIN.CONTROL.DMOV").empty());
  fly->OnLButtonDown();
  cycle();
  message(":CONTROL.DMOV", {4, 5});
  cycle();
  const std::vector<Recorder::Message> dmov = recorder[0].named("MAIN.CONTROL.DMOV");
  ASSERT_EQ(dmov.size(), 1u);
  ASSERT_EQ(dmov[0].payload.size(), 24u);
  EXPECT_FLOAT_EQ(dmov[0].readFloat(0), 4.0f);
  EXPECT_FLOAT_EQ(dmov[0].readFloat(4), 5.0f);
  EXPECT_FLOAT_EQ(dmov[0].readFloat(8), 0.0f);
  EXPECT_NE(current().basePosition(), start);
}

TEST_F(FlyTest, MouseEventsAreReportedOncePerCycle) {
  site.px = 30, site.py = 20;
  fly->OnRButtonDown();
  cycle();
  ASSERT_EQ(recorder[0].named("MAIN.MOUSE.MOVE").size(), 1u);
  const std::vector<Recorder::Message> down = recorder[0].named("MAIN.MOUSE.DOWN");
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].readInt(0), 30);
  EXPECT_EQ(down[0].readInt(4), 20);
  EXPECT_EQ(down[0].readInt(8), 2);
  fly->OnRButtonUp();
  cycle();
  EXPECT_EQ(recorder[0].named("MAIN.MOUSE.UP").size(), 1u);
  cycle();  // nothing pending
  EXPECT_EQ(recorder[0].messages.size(), 3u);
}

// A script of inputs, one letter each: d and u left down and up, r and R right down and
// up, m a move of 5 pixels, c a cycle. Gives what each cycle sent, cycle by cycle: the
// mouse messages with their last int ("DOWN 1"), joined by "+"; "-" for a quiet cycle.
class FlyScriptTest : public FlyTest {
 protected:
  std::string drive(const char* script) {
    std::string out;
    for (const char* c = script; *c; ++c) {
      switch (*c) {
        case 'd': fly->OnLButtonDown(); break;
        case 'u': fly->OnLButtonUp(); break;
        case 'r': fly->OnRButtonDown(); break;
        case 'R': fly->OnRButtonUp(); break;
        case 'm': site.px += 5, fly->OnMouseMove(); break;
        case 'c': out += (out.empty() ? "" : ", ") + oneCycle(); break;
        default: break;
      }
    }
    return out;
  }

 private:
  std::string oneCycle() {
    recorder[0].messages.clear();
    cycle();
    std::string sent;
    for (const Recorder::Message& m : recorder[0].messages) {
      if (m.path.rfind("MAIN.MOUSE.", 0) != 0) continue;
      sent += (sent.empty() ? "" : "+") + m.path.substr(11) + " " + std::to_string(m.readInt(8));
    }
    return sent.empty() ? "-" : sent;
  }
};

TEST_F(FlyScriptTest, APressLetGoBeforeTheNextCycleIsReportedAsAPressThenARelease) {
  struct Case {
    const char* what;
    const char* script;
    const char* reported;
  } cases[] = {
      // A quick click: the press in its cycle, the release in the next; the view is held.
      {"quick click", "duccc", "DOWN 1, UP 1, -"},
      {"quick click, moved between", "dmucc", "DOWN 1, UP 0"},
      {"quick right click", "rRcc", "MOVE 0+DOWN 2, UP 2"},
      // A quick click while the view is held lets it go; its release then means nothing.
      {"quick click ending a hold", "duccducc", "DOWN 1, UP 1, DOWN 0, -"},
      // Each step in a cycle of its own: what a held drag always reported.
      {"held drag", "dcmcmcuc", "DOWN 1, MOVE 1, MOVE 1, UP 0"},
      {"slow click", "dcuc", "DOWN 1, UP 1"},
      {"moves while a press waits", "dmmcmc", "DOWN 1, MOVE 1"},
      {"a double click inside one cycle", "duducccc", "DOWN 1, UP 1, DOWN 0, -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fly->Moving()) fly->OnLButtonDown();  // each case starts without a drag
    drive("cc");
    EXPECT_EQ(drive(c.script), c.reported);
  }
}

// The travel up to the end of a drag turns the view by as much whether or not a cycle
// came between the last move and the end: on a slow machine the moves and the release
// (or the click letting a held view go) arrive together.
TEST_F(FlyScriptTest, TheTravelBeforeADragEndsTurnsWithOrWithoutACycleBetween) {
  struct Case {
    const char* what;
    const char* withoutCycle;
    const char* withCycle;
  } cases[] = {
      {"press, moves, release", "dcmmmuc", "dcmmmcuc"},
      {"moves in two cycles, the last ones with the release", "dcmmcmmuc", "dcmmcmmcuc"},
      {"a held view let go by the next click", "ducmmmdc", "ducmmmcdc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVector turned[2], moved[2];
    const char* scripts[2] = {c.withoutCycle, c.withCycle};
    for (int i = 0; i < 2; ++i) {
      if (fly->Moving()) fly->OnLButtonDown();
      drive("cc");
      const CVector rotation = current().baseRotation(), position = current().basePosition();
      drive(scripts[i]);
      EXPECT_EQ(fly->Moving(), 0);
      EXPECT_EQ(current().state(), kMotionIdle);  // stopped where the drag sent it
      turned[i] = current().baseRotation() - rotation;
      moved[i] = current().basePosition() - position;
    }
    EXPECT_GT(turned[1].AbsSum() + moved[1].AbsSum(), 0.1f);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR((&turned[0].x)[axis], (&turned[1].x)[axis], 1e-4f) << "turn, axis " << axis;
      EXPECT_NEAR((&moved[0].x)[axis], (&moved[1].x)[axis], 1e-4f) << "move, axis " << axis;
    }
  }
}

TEST(FlyEvents, ButtonsQueueInOrderAndMovesOnlyFillAnEmptySlot) {
  FlyEvents events;
  events.move(0);
  events.move(1);  // one move waits, the first
  EXPECT_EQ(events.next(), 512);
  events.button(513, 1);  // a press replaces a waiting move
  events.move(1);         // and a move after it is not kept
  events.button(514, 1);
  const FlyEvent down = events.take(), up = events.take(), none = events.take();
  EXPECT_EQ(down.message, 513);
  EXPECT_EQ(down.drag, 1);
  EXPECT_EQ(up.message, 514);
  EXPECT_EQ(none.message, 0);
  // More than a stalled cycle holds: the newest replaces the last.
  for (int m : {513, 514, 513, 514, 516}) events.button(m, 0);
  std::vector<int> order;
  while (events.next()) order.push_back(events.take().message);
  EXPECT_EQ(order, (std::vector<int>{513, 514, 513, 516}));
  // MODIFY's event replaces everything waiting; 0 leaves nothing.
  events.button(513, 0);
  events.button(514, 0);
  events.replace(517, 0);
  EXPECT_EQ(events.take().message, 517);
  EXPECT_EQ(events.next(), 0);
  events.button(513, 0);
  events.replace(0, 0);
  EXPECT_EQ(events.next(), 0);
}

TEST_F(FlyTest, TargetsChooseTheCurrentNode) {
  messageText(":CONTROL.TARGET.VIEW", "B");
  EXPECT_EQ(fixture.table.viewState().currentNode(), 3);
  messageText(":CONTROL.TARGET.VIEW", "Nobody");
  EXPECT_EQ(fixture.table.viewState().currentNode(), 3);
  // A mouse target becomes current in the next cycle of a drag, node 0 too.
  messageText(":CONTROL.TARGET.MOUSE", "Cam");
  EXPECT_EQ(fixture.table.viewState().currentNode(), 3);
  fly->OnLButtonDown();
  cycle();
  EXPECT_EQ(fixture.table.viewState().currentNode(), 0);
}

TEST_F(FlyTest, ModifyTurnsModifiersOffAndSetsThePendingEvent) {
  messageInt(":CONTROL.MODIFY.SHIFT", 0);
  messageInt(":CONTROL.MODIFY.META", 0);  // unknown: nothing changes
  // Shift is off: Ctrl+Shift now scales like Ctrl alone.
  site.ctrl = site.shift = true;
  fly->OnLButtonDown();
  cycle();
  site.px = 150;
  cycle();
  const CVector s = current().baseScale();
  EXPECT_NEAR(s.x, std::exp(0.2f), 1e-3f);
  EXPECT_FLOAT_EQ(s.y, 1.0f);
  // MODIFY without a modifier name is the pending mouse event.
  messageInt(":CONTROL.MODIFY", 514);
  EXPECT_EQ(fly->pendingEvent(), 514);
}

// In network mode every reported motion is followed by the moved node's pose, for the
// peers: "NET.DATA.NODE.<name>.POSE" with its base position and base rotation.
TEST_F(FlyTest, InNetworkModeAMotionSendsTheNodesPose) {
  configSettings().netMode = 1;
  messageText(":CONTROL.TARGET.VIEW", "B");
  ASSERT_EQ(fixture.table.viewState().currentNode(), 3);
  fly->OnLButtonDown();
  cycle();
  recorder[2].messages.clear();
  const CVector rotation = current().baseRotation();
  site.px += 20;
  fly->OnMouseMove();
  cycle();
  ASSERT_NE(current().baseRotation(), rotation);
  std::vector<std::string> paths;
  for (const Recorder::Message& m : recorder[2].messages)
    if (m.path.rfind("MAIN.MOUSE.", 0) != 0) paths.push_back(m.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"MAIN.CONTROL.DMOV", "NET.DATA.NODE.B.POSE"}));
  const std::vector<Recorder::Message> pose = recorder[2].named("NET.DATA.NODE.B.POSE");
  ASSERT_EQ(pose.size(), 1u);
  ASSERT_EQ(pose[0].payload.size(), 24u);
  const CVector position = current().basePosition(), turned = current().baseRotation();
  const float sent[6] = {position.x, position.y, position.z, turned.x, turned.y, turned.z};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(pose[0].readFloat(static_cast<size_t>(4 * i)), sent[i]) << i;
  // Without a drag nothing moves and no pose goes out; outside network mode a drag
  // reports its motion but sends no pose.
  fly->OnLButtonDown();  // ends the drag
  recorder[2].messages.clear();
  site.px += 20;
  fly->OnMouseMove();
  cycle();
  EXPECT_TRUE(recorder[2].named("NET.DATA.NODE.B.POSE").empty());
  configSettings().netMode = 0;
  fly->OnLButtonDown();
  cycle();
  site.px -= 20;
  fly->OnMouseMove();
  cycle();
  EXPECT_FALSE(recorder[2].named("MAIN.CONTROL.DMOV").empty());
  EXPECT_TRUE(recorder[2].named("NET.DATA.NODE.B.POSE").empty());
}

TEST_F(FlyTest, ShortcutsAndTheWheel) {
  configSettings().mouseSensitivity = 0.0f;
  MSG key{};
  key.message = lv::WM_KEYDOWN;
  key.wParam = 0x62;  // numeric 2
  EXPECT_EQ(fly->systemMessage(&key), 1);
  EXPECT_FLOAT_EQ(configSettings().mouseSensitivity, 0.001f);
  // Numeric 8 and 6 held down double sensitivity and inertia only up to the limit.
  for (uint32_t numeric : {0x68u, 0x66u}) {
    key.wParam = numeric;
    for (int i = 0; i < 300; ++i) EXPECT_EQ(fly->systemMessage(&key), 1);
  }
  EXPECT_FLOAT_EQ(configSettings().mouseSensitivity, kSettingMax);
  EXPECT_FLOAT_EQ(configSettings().inertia, kSettingMax);
  key.wParam = lv::VK_TAB;
  for (int i = 0; i < 2; ++i) fly->systemMessage(&key);
  EXPECT_EQ(fly->motionMode(), 0);
  site.ctrl = true;  // with Ctrl held nothing is taken
  EXPECT_EQ(fly->systemMessage(&key), 0);
  site.ctrl = false;
  key.wParam = 'M';
  fly->systemMessage(&key);
  EXPECT_FALSE(site.shown);
  fly->OnMouseWheel(-120);
  fly->OnMouseWheel(120);
  EXPECT_EQ(site.keys, (std::vector<uint32_t>{lv::VK_PRIOR, lv::VK_NEXT}));
}

}  // namespace
