// Changing device and mode as the option pages do: a change either reaches the new
// configuration or reports its failure while the previous configuration runs on.
#include <string>
#include <vector>

#include "enginefixture.h"

namespace {

using namespace lv::render;
using lvtest::EngineTest;

struct Mode {
  uint32_t w = 0, h = 0, bpp = 0;
  bool operator==(const Mode&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Mode& m) { return os << m.w << "x" << m.h << "x" << m.bpp; }

class EngineChangeTest : public EngineTest {
 protected:
  Mode currentMode() {
    Mode m;
    EXPECT_EQ(engine().GetModeInfo(m.w, m.h, m.bpp), 0);
    return m;
  }
  // The view window shows a cleared frame: the engine draws on its configuration.
  void expectFramesReachTheView() {
    ASSERT_EQ(engine().IsValid(), 1);
    ASSERT_EQ(engine().ClearRender(), 0) << *engine().GetErrorText();
    ASSERT_EQ(engine().Blit(), 0) << *engine().GetErrorText();
    EXPECT_EQ(view.pixel(0, 0), 0x949492u);
  }
  void expectFramesReachTheViewWhenWindowed() {
    if (!engine().IsFullscreen()) expectFramesReachTheView();
  }
  void refuse(Mode m) { lv::dd::deviceFaults().refusedModes.push_back(lv::dd::ModeSize{m.w, m.h, m.bpp}); }
  std::string text() { return *engine().GetErrorText(); }
};

TEST_F(EngineChangeTest, ModeChangeReachesTheNewModeAndStoresIt) {
  ASSERT_EQ(engine().ChangeMode(640, 480, 32, 1), 0) << text();
  EXPECT_EQ(engine().IsFullscreen(), 1);
  EXPECT_EQ(currentMode(), (Mode{640, 480, 32}));
  EXPECT_TRUE(main.isFullScreen());
  Mode full;
  ASSERT_EQ(engine().GetFullModeInfo(full.w, full.h, full.bpp), 0);
  EXPECT_EQ(full, (Mode{640, 480, 32})) << "the full-screen selection follows the change";
  ASSERT_EQ(engine().FlipToFullscreen(0), 0) << text();
  EXPECT_EQ(currentMode(), (Mode{1024, 768, 32}));
  expectFramesReachTheView();
}

TEST_F(EngineChangeTest, RefusedChangesKeepThePreviousConfiguration) {
  struct Case {
    const char* what;
    int32_t (*change)();
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {"unknown mode", [] { return engine().ChangeMode(123, 45, 16, 1); }, static_cast<int32_t>(0x8876FFFF),
       "Invalid Mode parameters"},
      {"no device identifier", [] { return engine().ChangeDevice(nullptr, nullptr, 0); },
       static_cast<int32_t>(0x8876FFFF), "Invalid D3D GUID"},
      {"unknown device", [] {
         static const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
         return engine().ChangeDevice(&unknown, nullptr, 0);
       },
       static_cast<int32_t>(0x8876FFFF), "Requested Device not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.change(), c.code) << c.what;
    EXPECT_EQ(text(), c.text) << c.what;
    EXPECT_EQ(engine().IsFullscreen(), 0) << c.what;
    EXPECT_EQ(currentMode(), (Mode{1024, 768, 32})) << c.what;
  }
  expectFramesReachTheView();
}

// Every display mode the change could fall back to is refused: the change fails, says
// so, and the windowed engine goes on drawing.
TEST_F(EngineChangeTest, FailedChangesReportTheFailureWhileTheOldConfigurationRuns) {
  refuse({800, 600, 16});
  refuse({640, 480, 16});
  DrvMgr::ModeInfo* full = DrvMgr::FindMode(currentConfiguration().driver, 800, 600, 16, nullptr);
  ASSERT_NE(full, nullptr);
  struct Case {
    const char* what;
    int32_t (*change)(DrvMgr::ModeInfo*);
    const char* text;
  };
  const Case cases[] = {
      {"mode", [](DrvMgr::ModeInfo*) { return engine().ChangeMode(800, 600, 16, 1); }, "Can't init ScreenMode\n"},
      {"device", [](DrvMgr::ModeInfo* m) { return engine().ChangeDevice(&IID_IDirect3DRGBDevice, m, 1); },
       "Can't Set Display mode with new Device\n"},
      {"driver", [](DrvMgr::ModeInfo* m) { return engine().ChangeDriver(nullptr, nullptr, m, 1); },
       "Can't Init Render engine with new Driver\n"},
  };
  const DrvMgr::DeviceInfo* before = currentConfiguration().device;
  for (const Case& c : cases) {
    EXPECT_EQ(c.change(full), DDERR_INVALIDMODE) << c.what;
    EXPECT_EQ(text().rfind(c.text, 0), 0u) << c.what << ": " << text();
    EXPECT_NE(text().find("CAUSE: DirectDraw does not support the requested mode\n"), std::string::npos) << text();
    EXPECT_EQ(engine().IsFullscreen(), 0) << c.what;
    EXPECT_FALSE(main.isFullScreen()) << c.what;
    EXPECT_EQ(currentConfiguration().device, before) << c.what;
    EXPECT_EQ(currentMode(), (Mode{1024, 768, 32})) << c.what;
    expectFramesReachTheView();
  }
}

// A software device in place of the hardware one: only the render surfaces are rebuilt,
// and the texture settings are forced to what a software device can do.
TEST_F(EngineChangeTest, DeviceChangeToSoftware) {
  ASSERT_TRUE(currentConfiguration().device->isHardware());
  textureSettings().mipmapping = 1;
  ASSERT_EQ(engine().ChangeDevice(&IID_IDirect3DRGBDevice, nullptr, 0), 0) << text();
  EXPECT_EQ(currentConfiguration().device->guid, IID_IDirect3DRGBDevice);
  EXPECT_EQ(engine().windowedSelection().device, currentConfiguration().device);
  EXPECT_EQ(textureSettings().mipmapping, 0u);
  EXPECT_EQ(currentMode(), (Mode{1024, 768, 32}));
  expectFramesReachTheView();
}

std::vector<std::string> notices;
void recordNotice(const std::string& caption, const std::string& text) { notices.push_back(caption + ": " + text); }

// DirectX gone when a failed change brings the old configuration back: without
// IDirectDraw4 nothing asks it for IDirect3D3; the box shows and the code says why.
TEST_F(EngineChangeTest, MissingDirectDraw4WhileInitialisingAgain) {
  refuse({800, 600, 16});
  refuse({640, 480, 16});
  lv::dd::deviceFaults().missingInterfaces.push_back(IID_IDirectDraw4);
  notices.clear();
  lv::setNoticeLog(&recordNotice);
  const int32_t result = engine().ChangeMode(800, 600, 16, 1);
  lv::setNoticeLog(nullptr);
  EXPECT_EQ(result, DDERR_INVALIDMODE);
  EXPECT_EQ(notices, std::vector<std::string>{"Error: This Application requires DirectX 6.0 or later"});
  EXPECT_NE(text().find("InitInterfaces failed\nCAUSE: Old version of DirectX\n"), std::string::npos) << text();
  EXPECT_EQ(engine().IsValid(), 0);
  EXPECT_EQ(engine().direct3d(), nullptr);
}

// A set-up that failed leaves no DirectDraw object behind: a later change builds the
// interfaces again or reports that there are none, and never calls through a missing one.
TEST_F(EngineChangeTest, ChangesAfterAFailedCreateReportAFailure) {
  engine().Destroy();
  lv::dd::deviceFaults().failCreateDevice = true;
  ASSERT_NE(engine().Create(main.handle(), view.handle(), 0, 0, 0, 0), 0);
  static GUID device;
  device = currentConfiguration().device->guid;
  struct Case {
    const char* what;
    int32_t (*change)();
  };
  const Case cases[] = {
      {"mode", [] { return engine().ChangeMode(640, 480, 32, 1); }},
      {"device", [] { return engine().ChangeDevice(&device, nullptr, 1); }},
      {"full screen", [] { return engine().FlipToFullscreen(1); }},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.change(), 0) << c.what;
    EXPECT_NE(text(), "") << c.what;
    EXPECT_EQ(engine().IsValid(), 0) << c.what << ": nothing half built is left to draw on";
  }
}

// A change releases the surfaces and the primary and then sets the cooperative level
// and the display mode once, for the new configuration: no level or mode of its own
// before that, also when leaving full screen.
TEST_F(EngineChangeTest, ChangesSetTheLevelAndModeOnlyForTheNewConfiguration) {
  static GUID device;
  device = currentConfiguration().device->guid;
  const struct {
    const char* what;
    int32_t (*change)();
  } cases[] = {
      {"mode, full screen to full screen", [] { return engine().ChangeMode(800, 600, 16, 1); }},
      {"device, full screen to windowed", [] { return engine().ChangeDevice(&device, nullptr, 0); }},
      {"driver, full screen to windowed", [] { return engine().FlipToFullscreen(0); }},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(engine().ChangeMode(640, 480, 32, 1), 0) << text();
    lv::dd::deviceFaults().cooperativeLevelCalls = 0;
    lv::dd::deviceFaults().restoreDisplayModeCalls = 0;
    ASSERT_EQ(c.change(), 0) << c.what << ": " << text();
    EXPECT_EQ(lv::dd::deviceFaults().cooperativeLevelCalls, 1u) << c.what;
    EXPECT_EQ(lv::dd::deviceFaults().restoreDisplayModeCalls, 0u) << c.what;
    expectFramesReachTheViewWhenWindowed();
  }
}

// Turning back from the desktop surface needs no DirectDraw object; turning to it does.
TEST_F(EngineChangeTest, FlipToGdiOffWithoutDirectDrawDoesNothing) {
  engine().Destroy();
  EXPECT_EQ(engine().FlipToGDI(0), 0);
  EXPECT_EQ(engine().FlipToGDI(1), static_cast<int32_t>(0x8876FFFF));
}

}  // namespace
