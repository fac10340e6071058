// The run loop with a viewer standing in for the windows: which window messages reach
// the streams and the view, when frames are drawn (activity, a due frame, the window's
// state), and what a failed frame does.
#include <gtest/gtest.h>

#include <chrono>

#include "bus.h"
#include "core/app.h"
#include "core/config.h"
#include "core/recordingstream.h"
#include "core/trace.h"
#include "platform/clock.h"

namespace {

class FakeViewer final : public AppViewer {
 public:
  std::unique_ptr<StatusWindow> makeStatusWindow(int, const std::string&) override { return nullptr; }
  bool bindEngine() override { return true; }
  bool createWindows() override { return true; }
  uint32_t mainWindowHandle() const override { return 0; }
  uint32_t viewHandle() const override { return 0; }
  uint32_t toolbarHandle() const override { return 0; }
  bool createRender(StatusWindow&) override { return true; }
  void enterConfiguredFullScreen() override {}
  void openDocument(const std::string&) override {}
  void showMainWindow() override {}
  void postCommand(int id) override { commands.push_back(id); }

  bool hasView() const override { return true; }
  void redraw() override { ++redraws; }
  bool viewActive() const override { return active; }
  bool canRender() override { return renderable; }
  bool frameDue() override { return redraws > 0; }
  bool playing() override { return play; }
  void updateFrameSlider() override { ++sliderUpdates; }
  ErrorStatus drawFrame() override {
    ++frames;
    redraws = 0;
    return frameResult;
  }
  void takeMessage(const lv::MSG& message) override { taken.push_back(message.message); }
  void offerToView(lv::MSG& message) override { offered.push_back(message.message); }
  bool hasMainWindow() const override { return true; }
  void attachTable(uint32_t) override {}
  bool showStatus(const std::string&) override { return false; }
  bool postExit() override { return false; }
  void destroyWindows() override {}

  bool active = true, renderable = true, play = false;
  int redraws = 0, frames = 0, sliderUpdates = 0;
  ErrorStatus frameResult;
  std::vector<int> commands;
  std::vector<uint32_t> offered;
  std::vector<uint32_t> taken;
};

// A stream that consumes the window messages it is told to.
class ClaimingStream final : public QXRClient {
 public:
  int systemMessage(MSG* message) override {
    seen.push_back(message->message);
    takenBefore.push_back(viewer ? viewer->taken.size() : 0);
    return message->message == claimed ? 1 : 0;
  }
  uint32_t claimed = 0;
  std::vector<uint32_t> seen;
  // How many messages the viewer had taken when each one reached the stream.
  const FakeViewer* viewer = nullptr;
  std::vector<size_t> takenBefore;
};

uint32_t g_now = 1000;
uint32_t fakeClock() { return g_now += 10; }  // every reading is 10 ms later: no pacing waits

class ViewerLoop : public testing::Test {
 protected:
  void SetUp() override {
    lv::setClockForTest(fakeClock);
    app_.setViewer(&viewer_);
  }
  void TearDown() override {
    lv::setClockForTest(nullptr);
    configSettings() = ConfigSettings();
  }
  FakeViewer viewer_;  // outlives the application, whose shut-down asks it last
  CVistrelApp app_;
};

TEST_F(ViewerLoop, MessagesGoToTheStreamsFirstAndUnclaimedOnesToTheView) {
  auto bus = std::make_unique<QXRManager>();
  auto* stream = new ClaimingStream();
  stream->claimed = lv::WM_LBUTTONDOWN;
  bus->addStream("CLAIM", stream, "");
  app_.useBus(std::move(bus));
  app_.messages().post(lv::WM_KEYDOWN, 'A');
  app_.messages().post(lv::WM_LBUTTONDOWN, 1);
  app_.messages().post(lv::WM_COMMAND, 33017);
  ASSERT_TRUE(app_.runCycle());
  EXPECT_EQ(stream->seen, (std::vector<uint32_t>{lv::WM_KEYDOWN, lv::WM_LBUTTONDOWN, lv::WM_COMMAND}));
  EXPECT_EQ(viewer_.offered, (std::vector<uint32_t>{lv::WM_KEYDOWN, lv::WM_COMMAND}));
  // A key press marks the view for redrawing, and an inactive view never sees keys.
  viewer_.offered.clear();
  stream->seen.clear();
  viewer_.active = false;
  viewer_.renderable = false;
  viewer_.redraws = 0;
  app_.messages().post(lv::WM_KEYDOWN, 'B');
  app_.messages().post(lv::WM_MOUSEMOVE, 0);
  ASSERT_TRUE(app_.runCycle());
  EXPECT_EQ(viewer_.redraws, 1);
  EXPECT_EQ(stream->seen, (std::vector<uint32_t>{lv::WM_MOUSEMOVE}));
  EXPECT_EQ(viewer_.offered, (std::vector<uint32_t>{lv::WM_MOUSEMOVE}));
}

// The key state a key message's handlers read (a quick Ctrl+N, whose Ctrl is up again by
// the time N is handled) follows the messages taken: the viewer takes each one before
// any stream sees it, the keys of an inactive view too.
TEST_F(ViewerLoop, TheViewerTakesEveryMessageBeforeTheStreams) {
  auto bus = std::make_unique<QXRManager>();
  auto* stream = new ClaimingStream();
  stream->viewer = &viewer_;
  bus->addStream("CLAIM", stream, "");
  app_.useBus(std::move(bus));
  app_.messages().post(lv::WM_KEYDOWN, lv::VK_CONTROL);
  app_.messages().post(lv::WM_KEYDOWN, 'N');
  ASSERT_TRUE(app_.runCycle());
  viewer_.active = false;
  app_.messages().post(lv::WM_KEYUP, lv::VK_CONTROL);
  ASSERT_TRUE(app_.runCycle());
  EXPECT_EQ(viewer_.taken, (std::vector<uint32_t>{lv::WM_KEYDOWN, lv::WM_KEYDOWN, lv::WM_KEYUP}));
  EXPECT_EQ(stream->takenBefore, (std::vector<size_t>{1, 2, 3}));
}

TEST_F(ViewerLoop, ActivityDecidesWhenFramesAreForced) {
  struct Row {
    int activity;
    bool active, play;
    bool forced;
  };
  const Row rows[] = {
      {2, false, false, true}, {1, true, false, true},  {1, false, false, false}, {0, true, true, true},
      {0, true, false, false}, {-1, true, true, false},
  };
  for (const Row& row : rows) {
    configSettings().activity = row.activity;
    viewer_.active = row.active;
    viewer_.play = row.play;
    viewer_.redraws = 0;
    viewer_.frames = 0;
    ASSERT_TRUE(app_.runCycle());
    EXPECT_EQ(viewer_.frames, row.forced ? 1 : 0) << "activity " << row.activity << " active " << row.active;
    EXPECT_EQ(viewer_.sliderUpdates > 0, row.forced && row.play) << row.activity;
    viewer_.sliderUpdates = 0;
  }
}

// A cycle without a due frame rests 40 ms, so an idle program stays near 25 cycles a
// second. The real clock: sleeps never end early, so the lower bound holds on any machine.
TEST(ViewerLoopIdle, ACycleWithoutAFrameDueRestsFortyMilliseconds) {
  FakeViewer viewer;
  CVistrelApp app;
  app.setViewer(&viewer);
  configSettings().activity = -1;  // nothing forces a frame
  ASSERT_TRUE(app.runCycle());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app.runCycle());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5 * 40));
  EXPECT_EQ(viewer.frames, 0);
  configSettings() = ConfigSettings();
}

TEST_F(ViewerLoop, NoFrameWhenTheViewCannotRender) {
  configSettings().activity = 2;
  viewer_.renderable = false;
  ASSERT_TRUE(app_.runCycle());
  EXPECT_EQ(viewer_.frames, 0);
  EXPECT_EQ(viewer_.redraws, 0);
}

TEST_F(ViewerLoop, AFailedFrameIsReportedAndTheExitCommandPosted) {
  traceResetForTest();
  viewer_.redraws = 1;
  viewer_.frameResult = ErrorStatus(static_cast<int32_t>(0x88762711));
  viewer_.frameResult.text = "Render Port 3DPort_0 failed";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(app_.runCycle());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Render Frame failed!\nRender Port 3DPort_0 failed"), std::string::npos) << err;
  EXPECT_EQ(viewer_.commands, (std::vector<int>{57665}));
  EXPECT_EQ(app_.status().code, 0);  // cleared after the box
  app_.exitApplication();
  EXPECT_FALSE(app_.runCycle());
  EXPECT_EQ(app_.ExitInstance(), 1);  // the exit command ends the program, which failed
}

}  // namespace
