// The view without a window: frames, GDI mode, activation, sizes and its own keys.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/config.h"
#include "core/trace.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/tests/testutil.h"
#include "scene/dsktbl.h"
#include "viewer/bitbutton.h"
#include "viewfixture.h"

namespace {

using viewtest::RecordingEngine;

class ViewTest : public testing::Test {
 protected:
  ViewTest() {
    recorder_ = new RecordingStream();
    bus_.addStream("REC", recorder_, "");
    surface_.busPointer = &bus_;
  }
  ~ViewTest() override { configSettings() = ConfigSettings(); }

  // What the bus delivered since the last call.
  std::vector<std::string> delivered() {
    bus_.handleMessage();
    std::vector<std::string> paths = viewtest::deliveredPaths(*recorder_);
    recorder_->deliveries.clear();
    return paths;
  }
  lv::MSG key(uint32_t vk) {
    lv::MSG message{};
    message.message = lv::WM_KEYDOWN;
    message.wParam = vk;
    return message;
  }

  QXRManager bus_;
  RecordingStream* recorder_;
  viewtest::FakeSurface surface_;
  RecordingEngine engine_;
  CViewWnd view_{surface_};
};

TEST_F(ViewTest, AFrameWithoutPortsClearsTheSurfaceAndBlitsIt) {
  view_.SetRender(&engine_, nullptr);
  EXPECT_TRUE(view_.IsChanged());  // a new view wants its first frame
  ErrorStatus status = view_.DrawFrame();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(engine_.calls, (std::vector<std::string>{"Restore", "ClearRender", "Blit"}));
  EXPECT_FALSE(view_.IsChanged());
  view_.Redraw();
  EXPECT_TRUE(view_.IsChanged());
  // The engine joined the bus as "RENDER" (not owned: the view removes it again).
  ASSERT_EQ(bus_.streamCount(), 3);
  EXPECT_STREQ(bus_.streamName(2), "RENDER");
  EXPECT_STREQ(bus_.streamType(2), "DLR");
  view_.ReleaseRender();
  EXPECT_EQ(bus_.streamAt(2), nullptr);
  EXPECT_EQ(view_.engine(), nullptr);
}

// A port that could not show its scene draws nothing: the view clears the surface for
// it, so the overlay's lines never land on the last frame's.
TEST_F(ViewTest, AFrameWithAPortThatFailedItsInitIsClearedFirst) {
  view_.SetRender(&engine_, nullptr);
  auto* button = new CBitButton();
  button->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NE(view_.AddPort(0, "Unshown", button, nullptr).code, 0);  // no material to show
  engine_.calls.clear();
  EXPECT_EQ(view_.DrawFrame().code, 0);
  ASSERT_GE(engine_.calls.size(), 3u);
  EXPECT_EQ(engine_.calls[0], "Restore");
  EXPECT_EQ(engine_.calls[1], "ClearRender");
  EXPECT_EQ(engine_.calls.back(), "Blit");
  // Gone, it leaves a view without ports, which clears as ever.
  view_.RemovePort(0);
  engine_.calls.clear();
  EXPECT_EQ(view_.DrawFrame().code, 0);
  EXPECT_EQ(engine_.calls, (std::vector<std::string>{"Restore", "ClearRender", "Blit"}));
}

TEST_F(ViewTest, NoFrameIsDrawnInABadWindowState) {
  view_.SetRender(&engine_, nullptr);
  struct Row {
    bool iconic, fullScreen, active;
  };
  const Row rows[] = {{true, false, true}, {false, true, false}};
  for (const Row& row : rows) {
    engine_.calls.clear();
    surface_.iconic = row.iconic;
    engine_.fullScreen = row.fullScreen;
    view_.OnActivate(row.active);
    engine_.calls.clear();
    EXPECT_FALSE(view_.CanDraw());
    EXPECT_EQ(view_.DrawFrame().code, 0);
    EXPECT_EQ(view_.status().text, "Bad View Window state for rendering!");
    EXPECT_TRUE(engine_.calls.empty());
  }
}

TEST_F(ViewTest, FailuresOfRestoreDropTheFrameAndOfBlitAreReported) {
  view_.SetRender(&engine_, nullptr);
  engine_.restoreResult = -1;
  EXPECT_EQ(view_.DrawFrame().code, 0);
  EXPECT_EQ(engine_.calls, (std::vector<std::string>{"Restore"}));
  engine_.restoreResult = 0;
  engine_.blitResult = static_cast<int32_t>(0x88762711);
  engine_.text = "Blt refused";
  ErrorStatus status = view_.DrawFrame();
  EXPECT_EQ(status.code, static_cast<int32_t>(0x88762711));
  EXPECT_EQ(status.text, "Render Blit failed\nBlt refused\nCAUSE: Generic Error\n");
}

// The frame time shown is the shortest of the last four frame intervals, so one slow
// frame does not disturb it; the first interval (the first frame's own drawing) stands
// for all four. Each frame here takes 7 ms to put on the screen.
TEST_F(ViewTest, TheFrameTimeIsTheShortestOfTheLastFourIntervals) {
  static uint32_t clock = 1000;
  clock = 1000;
  lv::setClockForTest([] { return clock; });
  class SlowBlit final : public RecordingEngine {
   public:
    int32_t Blit() override {
      clock += 7;
      return RecordingEngine::Blit();
    }
  } engine;
  view_.SetRender(&engine, nullptr);
  const struct {
    uint32_t gap;  // before the frame; its interval is the gap and the 7 ms
    float shown;
  } frames[] = {{0, 7.0f},   {30, 7.0f},  {10, 7.0f},  {50, 7.0f}, {20, 17.0f},
                {40, 17.0f}, {45, 27.0f}, {60, 27.0f}, {70, 47.0f}};
  for (const auto& f : frames) {
    clock += f.gap;
    ASSERT_EQ(view_.DrawFrame().code, 0);
    EXPECT_FLOAT_EQ(view_.frameTime(), f.shown) << "after a gap of " << f.gap;
  }
  lv::setClockForTest(nullptr);
  view_.ReleaseRender();
}

// An engine that cannot join the bus as "RENDER" is reported; the view keeps it.
TEST_F(ViewTest, AnEngineTheBusRefusesShowsInvalidQxrRender) {
  class Refusing final : public RecordingEngine {
   public:
    int init(char*, int) override { return 1; }
  } engine;
  view_.SetRender(&engine, nullptr);
  EXPECT_EQ(surface_.boxes, std::vector<std::string>{"Invalid QXR Render!"});
  EXPECT_EQ(view_.engine(), &engine);
  view_.ReleaseRender();
}

TEST_F(ViewTest, GdiModeFlipsOnceInFullScreenAndActivationOpensAndClosesIt) {
  engine_.fullScreen = true;
  view_.SetRender(&engine_, nullptr);
  view_.OnActivate(true);
  engine_.calls.clear();
  view_.OnActivate(false);  // deactivated in full screen: one GDI request
  EXPECT_EQ(view_.gdiRequests(), 1);
  view_.SetGdiMode(1);  // a nested request does not flip again
  EXPECT_EQ(view_.gdiRequests(), 2);
  view_.SetGdiMode(0);
  EXPECT_EQ(engine_.calls, (std::vector<std::string>{"FlipToGDI(1)"}));
  view_.OnActivate(true);  // closes the last request
  EXPECT_EQ(view_.gdiRequests(), 0);
  EXPECT_EQ(engine_.calls, (std::vector<std::string>{"FlipToGDI(1)", "FlipToGDI(0)", "RealizePalette"}));
  view_.SetGdiMode(0);  // nothing open: nothing happens
  EXPECT_EQ(view_.gdiRequests(), 0);
}

// What the view writes to the trace log when the engine refuses it something, and its
// update line.
TEST_F(ViewTest, EngineRefusalsAreTracedWithTheirCause) {
  const std::string trace = lv::programFolder() + "trace_" + lv::programName() + ".txt";
  traceResetForTest();
  std::remove(trace.c_str());
  setTraceLevel(1);
  engine_.fullScreen = true;
  engine_.text = "no DC";
  view_.SetRender(&engine_, nullptr);
  view_.OnActivate(true);
  EXPECT_EQ(view_.DrawText("x", 1, 1, 0xFFFFFF).code, 0);  // the fake's GetDC always fails
  engine_.flipResult = static_cast<int32_t>(0x88762711);
  engine_.text = "no GDI";
  view_.OnActivate(false);  // the request cannot be opened: logged, and left closed
  EXPECT_EQ(view_.gdiRequests(), 0);
  view_.OnUpdate(0);
  const std::string log = lvtest::readFile(trace);
  setTraceLevel(0);
  traceResetForTest();
  std::remove(trace.c_str());
  EXPECT_NE(log.find("no DC\n" + ErrorStatus(lv::render::kNotSupported).text), std::string::npos) << log;
  EXPECT_NE(log.find(ErrorStatus(0x88762711).text), std::string::npos) << log;
  EXPECT_NE(log.find("CView::OnUpdate(Hint = 0)\n"), std::string::npos) << log;
}

// With the overlay on, every port is asked for its line with the info mode's word (none,
// "LOCAL" or "GLOBAL"); the lines go from (10, 10) 15 pixels apart, a port without a
// line takes no row, and the mode line follows the last.
TEST_F(ViewTest, TheOverlayAsksEachPortWithTheInfoModesWordAndStacksTheLines) {
  class InfoPort final : public CPort {
   public:
    explicit InfoPort(std::string line) : line_(std::move(line)) {}
    void Info(std::string& text) override {
      asked.push_back(text);
      text = line_;
    }
    std::vector<std::string> asked;

   private:
    std::string line_;
  };
  view_.SetRender(&engine_, nullptr);
  auto* first = new InfoPort("first");
  auto* silent = new InfoPort("");
  auto* last = new InfoPort("last");
  ASSERT_EQ(view_.AddPort(0, "A", first, nullptr).code, 0);
  ASSERT_EQ(view_.AddPort(1, "B", silent, nullptr).code, 0);
  ASSERT_EQ(view_.AddPort(2, "C", last, nullptr).code, 0);
  ASSERT_EQ(view_.DrawFrame().code, 0);
  EXPECT_TRUE(first->asked.empty()) << "the overlay is off";
  view_.setInfoFlag(1);
  for (int mode : {0, 1, 2}) {
    view_.setInfoMode(mode);
    ASSERT_EQ(view_.DrawFrame().code, 0);
  }
  EXPECT_EQ(first->asked, (std::vector<std::string>{"", "LOCAL", "GLOBAL"}));
  const std::vector<OverlayText> lines = view_.PortLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "first");
  EXPECT_EQ(lines[1].text, "last");
  EXPECT_EQ((std::vector<int>{lines[0].x, lines[0].y, lines[1].x, lines[1].y}), (std::vector<int>{10, 10, 10, 25}));
  const OverlayText mode = view_.ModeLine(2);
  EXPECT_EQ(mode.y, 40);
  EXPECT_EQ(mode.text.rfind("Window: ", 0), 0u) << mode.text;
  EXPECT_NE(mode.text.find(" Time: "), std::string::npos) << mode.text;
  view_.RemoveAllPorts();
  view_.ReleaseRender();
}

TEST_F(ViewTest, SmallSizesAreIgnoredAndOthersReachTheModules) {
  view_.SetRender(&engine_, nullptr);
  delivered();
  EXPECT_FALSE(view_.OnSize(50, 400));
  EXPECT_FALSE(view_.OnSize(400, 63));
  EXPECT_TRUE(delivered().empty());
  EXPECT_TRUE(view_.OnSize(640, 64));
  EXPECT_EQ(delivered(), (std::vector<std::string>{"MAIN.SCREEN.SIZE 640 64"}));
  EXPECT_EQ(engine_.calls, (std::vector<std::string>{"OnMove", "OnResize"}));
}

TEST_F(ViewTest, TheViewsOwnKeys) {
  view_.SetRender(&engine_, nullptr);
  constexpr uint32_t backQuote = 0xC0;
  EXPECT_EQ(view_.OnKeyDown(key(backQuote)), 1);
  EXPECT_EQ(view_.OnKeyDown(key(lv::VK_RETURN)), 1);
  EXPECT_EQ(surface_.commands, (std::vector<int>{4019, 205}));
  surface_.keys = {lv::VK_CONTROL};
  for (int expected : {1, 2, 0}) {
    view_.OnKeyDown(key(backQuote));
    EXPECT_EQ(view_.infoMode(), expected);
  }
  surface_.keys = {lv::VK_SHIFT};
  view_.OnKeyDown(key(backQuote));
  EXPECT_EQ(view_.infoMode(), 2);
  float step = configSettings().velocityStep;
  surface_.keys = {lv::VK_CONTROL};
  view_.OnKeyDown(key(lv::VK_ADD));
  EXPECT_FLOAT_EQ(configSettings().velocityStep, step * 2);
  surface_.keys = {};
  EXPECT_EQ(view_.OnKeyDown(key('R')), 0);  // debug keys are off
  EXPECT_EQ(view_.OnKeyDown(key('Q')), 0);
  configSettings().enableKeys = 0;
  EXPECT_EQ(view_.OnKeyDown(key(lv::VK_RETURN)), 0);
  EXPECT_EQ(surface_.commands.size(), 2u);
}

lv::MSG mouse(uint32_t message, int x, int y) {
  lv::MSG m{};
  m.message = message;
  m.lParam = static_cast<intptr_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
  return m;
}

// Mouse messages go to the top-most port under the cursor, or to the one holding the
// capture wherever the cursor is.
TEST_F(ViewTest, MouseMessagesReachTheTopMostPortUnderTheCursor) {
  view_.SetRender(&engine_, nullptr);
  auto* below = new CBitButton();
  below->commandId = 33001;
  below->SetRect(0.0f, 0.0f, 1.0f, 1.0f);
  auto* above = new CBitButton();
  above->commandId = 33002;
  above->SetRect(0.0f, 0.0f, 0.5f, 0.5f);
  view_.AddPort(0, "Below", below, nullptr);
  view_.AddPort(1, "Above", above, nullptr);
  ASSERT_EQ(surface_.ports.children().size(), 2u);
  auto click = [&](int x, int y) {
    view_.RoutePortMessage(mouse(lv::WM_LBUTTONDOWN, x, y));
    view_.RoutePortMessage(mouse(lv::WM_LBUTTONUP, x, y));
  };
  click(100, 100);  // inside both: the upper one
  click(500, 400);  // only the lower one
  std::vector<uintptr_t> commands;
  for (const PortHost::Posted& p : surface_.ports.posted()) commands.push_back(p.wParam);
  EXPECT_EQ(commands, (std::vector<uintptr_t>{33002, 33001}));
  surface_.ports.setCapture(below);
  click(10, 10);  // over the upper port, but the lower one holds the capture
  EXPECT_EQ(surface_.ports.posted().back().wParam, 33001u);
  surface_.ports.setCapture(nullptr);
  view_.RemoveAllPorts();
  EXPECT_TRUE(surface_.ports.children().empty());
}

// Page Up and Page Down change the current camera's field of view by a degree within 1
// to 179; Home sets 48 and saves an undo point.
TEST_F(ViewTest, CameraKeysChangeTheCurrentCamerasFieldOfView) {
  CDskTbl table;
  table.Create(16, 8);
  uint16_t index = table.Add(2, sizeof(camera), kDskCamera);
  table.SetSlotIndex(kSlotCameras, index);
  camera* cameras = table.SlotRecords<camera>(kSlotCameras);
  ASSERT_NE(cameras, nullptr);
  ViewState state = table.viewState();
  state.SetCurrentCamera(1);
  table.SetViewState(state);
  surface_.scene = &table;
  view_.SetRender(&engine_, nullptr);
  delivered();
  struct Row {
    float before;
    uint32_t key;
    float after;
  };
  const Row rows[] = {{48.0f, lv::VK_PRIOR, 49.0f}, {179.0f, lv::VK_PRIOR, 179.0f}, {2.0f, lv::VK_NEXT, 1.0f},
                      {1.0f, lv::VK_NEXT, 1.0f},    {120.5f, lv::VK_HOME, 48.0f}};
  for (const Row& row : rows) {
    cameras = table.SlotRecords<camera>(kSlotCameras);
    cameras[1].SetFov(row.before);
    cameras[0].SetFov(30.0f);
    EXPECT_EQ(view_.OnKeyDown(key(row.key)), 1);
    cameras = table.SlotRecords<camera>(kSlotCameras);
    EXPECT_FLOAT_EQ(cameras[1].fov(), row.after) << row.before << " key " << row.key;
    EXPECT_FLOAT_EQ(cameras[0].fov(), 30.0f);  // only the current camera
  }
  EXPECT_EQ(delivered(), (std::vector<std::string>{"TRACK.UNDO.SAVE 0"}));
  table.Free();
}

TEST_F(ViewTest, DebugKeysResetTheSceneAndToggleTimeBasedPlayback) {
  CDskTbl table;
  surface_.scene = &table;
  view_.SetRender(&engine_, nullptr);
  delivered();
  configSettings().debugKeys = 1;
  EXPECT_EQ(view_.OnKeyDown(key('R')), 1);
  EXPECT_EQ(delivered(), (std::vector<std::string>{"TRACK.UNDO.SAVE 0", "DATA.RESET 0"}));
  int before = table.settings().intValue(SceneSettings::kTimeBased);
  EXPECT_EQ(view_.OnKeyDown(key('T')), 1);
  EXPECT_NE(table.settings().intValue(SceneSettings::kTimeBased), before);
  EXPECT_EQ(view_.OnKeyDown(key('T')), 1);
  EXPECT_EQ(table.settings().intValue(SceneSettings::kTimeBased), before);
  surface_.keys = {lv::VK_CONTROL};  // with Ctrl they are no debug keys
  EXPECT_EQ(view_.OnKeyDown(key('R')), 0);
  EXPECT_TRUE(delivered().empty());
}

TEST_F(ViewTest, TraceKeysAskFirstAndSwitchTheTraceOnlyOnOk) {
  view_.SetRender(&engine_, nullptr);
  delivered();
  surface_.keys = {lv::VK_CONTROL, lv::VK_SHIFT};
  view_.OnKeyDown(key('2'));
  surface_.answer = 2;  // Cancel
  view_.OnKeyDown(key('0'));
  EXPECT_EQ(surface_.boxes, (std::vector<std::string>{"Switch On Trace Mode ...\n", "Switch Off Trace Mode ...\n"}));
  EXPECT_EQ(delivered(), (std::vector<std::string>{"MAIN.TRACE 2"}));
}

}  // namespace
