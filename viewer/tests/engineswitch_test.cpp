// The engine switch and full screen without a display: which engine runs after a
// switch that works, one to an invalid file, one whose Create fails (the old engine
// comes back in its old mode) and one where the old engine fails too; the frame
// rectangle for a full-screen mode, the toggle's GDI requests and the option commands.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "viewer/engineswitch.h"
#include "viewer/fullscreen.h"
#include "viewfixture.h"

namespace {

// An engine file in the fake host: whether it loads, what Create answers, and its engine.
struct EngineFile {
  bool loads = true;
  int32_t createResult = 0;
  viewtest::RecordingEngine engine;
  std::vector<EngineMode> creates;
};

class FakeHost final : public EngineHost {
 public:
  IRender* engine() const override { return running_; }
  viewtest::RecordingEngine* running() const { return running_; }
  std::string enginePath() const override { return runningPath_; }
  bool loadCandidate(const std::string& path) override {
    log.push_back("load " + path);
    auto it = files.find(path);
    if (it == files.end() || !it->second.loads) return false;
    candidatePath_ = path;
    return true;
  }
  ErrorStatus createCandidate(const EngineMode& mode) override {
    EngineFile& file = files[candidatePath_];
    file.creates.push_back(mode);
    log.push_back("create " + candidatePath_);
    if (file.createResult == 0) {
      file.engine.valid = true;
      file.engine.fullScreen = false;
      return ErrorStatus();
    }
    candidatePath_.clear();
    ErrorStatus failed(file.createResult);
    failed.text = "Render Creation failed\n" + file.engine.text;
    return failed;
  }
  void adoptCandidate() override {
    runningPath_ = candidatePath_;
    running_ = &files[runningPath_].engine;
  }
  void releaseEngine() override {
    log.push_back("release " + runningPath_);
    if (running_) running_->valid = false;
    running_ = nullptr;
    runningPath_.clear();
  }
  void bindEngine() override { log.push_back("bind " + runningPath_); }
  EngineMode savedMode() const override { return saved; }
  void showStatus(const std::string& text) override { log.push_back("status " + text); }
  void hideStatus() override { log.push_back("hide status"); }
  void showBox(const std::string& text, uint32_t) override { boxes.push_back(text); }
  void toggleFullScreen() override { log.push_back("full screen"); }
  void refreshFrame() override {}

  void run(const std::string& path) {
    files[path];
    loadCandidate(path);
    createCandidate(EngineMode());
    adoptCandidate();
    log.clear();
  }

  std::map<std::string, EngineFile> files;
  EngineMode saved;
  std::vector<std::string> log, boxes;

 private:
  viewtest::RecordingEngine* running_ = nullptr;
  std::string runningPath_, candidatePath_;
};

TEST(EngineSwitch, OutcomesByWhatTheFilesDo) {
  struct Case {
    const char* what;
    bool newLoads;
    int32_t newCreate;
    bool oldReloads;
    int32_t oldCreate;
    int result;
    const char* running;  // "" = none
    size_t boxes;
  } cases[] = {
      {"a working engine", true, 0, true, 0, 1, "/p/B.dlr", 0},
      {"an invalid file changes nothing", false, 0, true, 0, 0, "/p/A.dlr", 1},
      {"Create fails: the old engine again", true, static_cast<int32_t>(0x88760000 | 5), true, 0, 0, "/p/A.dlr", 1},
      {"the old engine fails too: none", true, static_cast<int32_t>(0x88762711), true,
       static_cast<int32_t>(0x88762711), 0, "", 1},
      {"the old file is gone: none", true, static_cast<int32_t>(0x88762711), false, 0, 0, "", 1},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.run("/p/A.dlr");
    host.files["/p/B.dlr"].loads = c.newLoads;
    host.files["/p/B.dlr"].createResult = c.newCreate;
    host.files["/p/B.dlr"].engine.text = "no device";
    host.files["/p/A.dlr"].loads = c.oldReloads;
    host.files["/p/A.dlr"].createResult = c.oldCreate;
    EXPECT_EQ(EngineSwitch(host, "/p/B.dlr"), c.result) << c.what;
    EXPECT_EQ(host.enginePath(), c.running) << c.what;
    EXPECT_EQ(host.boxes.size(), c.boxes) << c.what;
    if (c.newLoads && c.newCreate != 0) {
      ASSERT_FALSE(host.boxes.empty()) << c.what;
      EXPECT_EQ(host.boxes[0], "Render Creation failed\nno device") << c.what;
    }
    if (!c.newLoads) {
      ASSERT_FALSE(host.boxes.empty()) << c.what;
      EXPECT_EQ(host.boxes[0], "Invalid Render Engine!") << c.what;
      EXPECT_EQ(host.log.size(), 1u) << c.what << ": the running engine was touched";
    }
  }
}

TEST(EngineSwitch, TheOldEngineComesBackInItsOldMode) {
  FakeHost host;
  host.run("/p/A.dlr");
  viewtest::RecordingEngine& old = host.files["/p/A.dlr"].engine;
  old.fullScreen = true;
  host.files["/p/B.dlr"].createResult = static_cast<int32_t>(0x88762711);
  host.saved.device = "Second Card";
  EngineSwitch(host, "/p/B.dlr");
  const std::vector<EngineMode>& creates = host.files["/p/A.dlr"].creates;
  ASSERT_EQ(creates.size(), 2u);
  EXPECT_TRUE(creates[1].fullScreen);
  // A running engine's mode names no device: the saved one belongs to another engine.
  EXPECT_EQ(creates[1].device, "");
  EXPECT_EQ(host.files["/p/B.dlr"].creates[0].device, "");
  EXPECT_EQ(host.files["/p/B.dlr"].creates.size(), 1u);
  EXPECT_TRUE(host.files["/p/B.dlr"].creates[0].fullScreen);
  // A full-screen engine is created with the status popup out of its way.
  EXPECT_EQ(host.log, (std::vector<std::string>{"load /p/B.dlr", "status Initializing Render Engine B.dlr",
                                                "release /p/A.dlr", "create /p/B.dlr", "hide status",
                                                "load /p/A.dlr", "status Initializing Render Engine A.dlr",
                                                "create /p/A.dlr", "hide status", "bind /p/A.dlr", "full screen"}));
}

TEST(EngineSwitch, WithoutAValidEngineTheSavedModeIsUsed) {
  FakeHost host;
  host.saved = EngineMode{800, 600, 16, true, "Second Card"};
  host.files["/p/B.dlr"];
  EXPECT_EQ(EngineSwitch(host, "/p/B.dlr"), 1);
  const EngineMode& mode = host.files["/p/B.dlr"].creates.at(0);
  EXPECT_EQ(mode.width, 800u);
  EXPECT_EQ(mode.height, 600u);
  EXPECT_EQ(mode.bitsPerPixel, 16u);
  EXPECT_TRUE(mode.fullScreen);
  EXPECT_EQ(mode.device, "Second Card");
  EXPECT_EQ(host.log.back(), "full screen");
  EXPECT_EQ(engineFileName("/a/b/QXRrend.dlr"), "QXRrend.dlr");
}

TEST(FitFrame, TheFrameGrowsByItsBordersAroundTheWantedClientArea) {
  struct Case {
    ScreenRect client, frame, view, expected;
  } cases[] = {
      // A frame with a 4-pixel border, a 40-pixel title and menu, a 20-pixel status bar.
      {{0, 0, 1024, 768}, {100, 50, 748, 600}, {104, 90, 744, 580}, {-4, -40, 1028, 788}},
      {{0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) EXPECT_EQ(frameRectForClient(c.client, c.frame, c.view), c.expected);
}

// A valid engine with a mode, a full-screen flip and the two option dialogs.
class ModeEngine final : public viewtest::RecordingEngine {
 public:
  int32_t FlipToFullscreen(int on) override {
    if (flipResult == 0) fullScreen = on != 0;
    return flipResult;
  }
  int32_t GetModeInfo(uint32_t& w, uint32_t& h, uint32_t& b) override {
    w = width, h = height, b = 32;
    return 0;
  }
  int32_t CallSetup() override {
    width = setupWidth, height = setupHeight;
    return setupResult;
  }
  int32_t CallProperties() override { return propertiesResult; }

  int32_t flipResult = 0, setupResult = 0, propertiesResult = 0;
  uint32_t width = 1024, height = 768;
  uint32_t setupWidth = 800, setupHeight = 600;  // the mode the setup dialog leaves
};

// A frame with a 4-pixel border, a 40-pixel title and menu and a 20-pixel status bar, on
// the left of two 1280 x 1024 screens side by side. The view's rectangle keeps that
// windowed layout even when the frame shows full screen: the window manager has not
// applied it yet when the frame is placed.
class FakeFrame final : public FrameSite {
 public:
  ScreenRect frameRect() const override { return frame; }
  ScreenRect viewClientRect() const override { return {frame.left + 4, frame.top + 40, frame.right - 4, frame.bottom - 20}; }
  ScreenRect screenAt(int x, int y) const override {
    for (const ScreenRect& s : screens)
      if (x >= s.left && x < s.right && y >= s.top && y < s.bottom) return s;
    return screens[0];
  }
  bool viewFillsFrame() const override { return fills; }
  void placeFrame(const ScreenRect& r) override {
    frame = r;
    ++placed;
  }
  void showBox(const std::string& text, uint32_t) override { boxes.push_back(text); }
  ScreenRect frame{100, 50, 748, 600};
  ScreenRect screens[2] = {{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}};
  bool fills = true;
  int placed = 0;
  std::vector<std::string> boxes;
};

TEST(FullScreen, InCoversTheScreenWhateverTheModeAndOutRestoresTheRectangle) {
  struct Case {
    uint32_t width, height;
    bool fills;
    ScreenRect expected;
  } cases[] = {
      // The toolkit's full screen: the frame is the screen, a mode smaller than the
      // screen or the screen's own alike (its pixels are scaled onto the screen).
      {640, 480, true, {0, 0, 1280, 1024}},
      {1024, 768, true, {0, 0, 1280, 1024}},
      {1280, 1024, true, {0, 0, 1280, 1024}},
      // A frame that keeps its borders: they lie past the screen's edges.
      {1280, 1024, false, {-4, -40, 1284, 1044}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.fills ? " filled" : " bordered"));
    viewtest::FakeSurface surface;
    CViewWnd view(surface);
    ModeEngine engine;
    engine.width = c.width, engine.height = c.height;
    view.SetRender(&engine, nullptr);
    FakeFrame frame;
    frame.fills = c.fills;
    FullScreenSwitch fullScreen;
    fullScreen.Leave(&engine, view, frame);  // windowed: Escape does nothing
    EXPECT_EQ(frame.placed, 0);
    fullScreen.Toggle(&engine, view, frame);
    EXPECT_TRUE(engine.fullScreen);
    EXPECT_EQ(frame.frame, c.expected);
    EXPECT_EQ(view.gdiRequests(), 0);
    fullScreen.Leave(&engine, view, frame);
    EXPECT_FALSE(engine.fullScreen);
    EXPECT_EQ(frame.frame, (ScreenRect{100, 50, 748, 600}));
    view.ReleaseRender();
  }
}

TEST(FullScreen, ARefusedFlipShowsTheEngineTextWithItsCause) {
  viewtest::FakeSurface surface;
  CViewWnd view(surface);
  ModeEngine engine;
  view.SetRender(&engine, nullptr);
  FakeFrame frame;
  FullScreenSwitch fullScreen;
  engine.flipResult = static_cast<int32_t>(0x88762716);
  engine.text = "no full screen here";
  fullScreen.Toggle(&engine, view, frame);
  ASSERT_EQ(frame.boxes.size(), 1u);
  EXPECT_EQ(frame.boxes[0], "no full screen here\n" + ErrorStatus(engine.flipResult).text);
  EXPECT_EQ(frame.boxes[0].find("CAUSE: CAUSE"), std::string::npos) << frame.boxes[0];
  view.ReleaseRender();
}

TEST(FullScreen, TheScreenIsTheOneOfTheOriginTheSecondInterfaceReports) {
  viewtest::FakeSurface surface;
  CViewWnd view(surface);
  ModeEngine engine;
  viewtest::DeviceInterface second;
  second.left = 1280, second.top = 16;
  view.SetRender(&engine, &second);
  FakeFrame frame;
  FullScreenSwitch fullScreen;
  fullScreen.Toggle(&engine, view, frame);
  EXPECT_EQ(frame.frame, (ScreenRect{1280, 0, 2560, 1024}));
  fullScreen.Toggle(&engine, view, frame);
  // An interface that cannot describe its device leaves the screen's origin.
  second.infoResult = static_cast<int32_t>(0x88762716);
  fullScreen.Toggle(&engine, view, frame);
  EXPECT_EQ(frame.frame, (ScreenRect{0, 0, 1280, 1024}));
  view.ReleaseRender();
}

TEST(EngineOptions, ModeChangesRefitAndFailuresHaveTheirTexts) {
  ModeEngine engine;
  engine.fullScreen = true;
  FakeFrame frame;
  FullScreenSwitch options;
  options.SetScreenOptions(&engine, frame);  // 1024 x 768 becomes 800 x 600
  EXPECT_EQ(frame.frame, (ScreenRect{0, 0, 1280, 1024}));
  options.SetScreenOptions(&engine, frame);  // no change: not placed again
  EXPECT_EQ(frame.placed, 1);
  engine.setupHeight = 500;  // one side alone changes: placed again
  options.SetScreenOptions(&engine, frame);
  EXPECT_EQ(frame.placed, 2);
  engine.setupWidth = 640;
  options.SetScreenOptions(&engine, frame);
  EXPECT_EQ(frame.placed, 3);
  engine.setupResult = static_cast<int32_t>(0x88762714);
  engine.propertiesResult = static_cast<int32_t>(0x88762714);
  options.SetScreenOptions(&engine, frame);
  options.SetRenderOptions(&engine, frame);
  engine.text = "the engine's own words";
  options.SetRenderOptions(&engine, frame);
  EXPECT_EQ(frame.boxes, (std::vector<std::string>{"SetScreenOptions: Memory problems...",
                                                   "SetRenderOptions: Memory problems...", "the engine's own words"}));
}

}  // namespace
