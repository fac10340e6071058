// The device through the module: windowed and full-screen set-up, frames on the view
// window, reading pixels back, resizing, and the fallbacks the fault plan provokes.
#include "platform/handles.h"
#include "renderhost.h"

namespace {

using lvtest::RenderHostTest;

struct Mode {
  uint32_t w = 0, h = 0, bpp = 0;
  bool operator==(const Mode&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Mode& m) { return os << m.w << "x" << m.h << "x" << m.bpp; }

Mode modeOf(IRender& e) {
  Mode m;
  EXPECT_EQ(e.GetModeInfo(m.w, m.h, m.bpp), 0);
  return m;
}
Mode fullModeOf(IRender& e) {
  Mode m;
  EXPECT_EQ(e.GetFullModeInfo(m.w, m.h, m.bpp), 0);
  return m;
}

// Without a saved full-screen mode full screen takes the desktop's own as well: the
// display's mode never changes, so no smaller mode is stretched over it.
TEST_F(RenderHostTest, WindowedCreateTakesTheDesktopModeForBoth) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(), 0) << host.errorText();
  IRender& e = *host.engine;
  EXPECT_EQ(e.IsValid(), 1);
  EXPECT_EQ(e.IsFullscreen(), 0);
  EXPECT_EQ(e.IsPalettized(), 0);
  EXPECT_EQ(modeOf(e), (Mode{1024, 768, 32}));
  EXPECT_EQ(fullModeOf(e), (Mode{1024, 768, 32}));
}

// A saved full-screen mode that the display offers is kept.
TEST_F(RenderHostTest, SavedFullScreenModeIsKept) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(400, 300, 0, 800, 600, 16), 0) << host.errorText();
  EXPECT_EQ(fullModeOf(*host.engine), (Mode{800, 600, 16}));
  ASSERT_EQ(host.engine->FlipToFullscreen(1), 0) << host.errorText();
  EXPECT_EQ(modeOf(*host.engine), (Mode{800, 600, 16}));
}

TEST_F(RenderHostTest, ClearedFrameReachesTheViewWindow) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(320, 200), 0) << host.errorText();
  ASSERT_EQ(host.engine->ClearRender(), 0);
  ASSERT_EQ(host.engine->Blit(), 0);
  ASSERT_EQ(host.view->frameWidth(), 320);
  ASSERT_EQ(host.view->frameHeight(), 200);
  for (auto [x, y] : {std::pair{0, 0}, {319, 199}, {160, 100}}) EXPECT_EQ(host.view->pixel(x, y), 0x949492u);
  EXPECT_EQ(host.main->presentCount(), 0);
}

TEST_F(RenderHostTest, ZValuePointClampsToTheSurface) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(640, 480), 0);
  ASSERT_EQ(host.engine->ClearRender(), 0);
  IRender::POINT point{-1, 5};
  uint32_t value = 0;
  ASSERT_EQ(host.engine->GetZValue(&point, &value), 0);
  EXPECT_EQ(point.x, 639);
  EXPECT_EQ(point.y, 5);
  EXPECT_EQ(value, 0x949492u);
  EXPECT_EQ(host.engine->GetZValue(nullptr, &value), static_cast<int32_t>(0x8876FFFF));
  EXPECT_EQ(host.engine->GetZValue(&point, nullptr), 0);
}

// Surfaces are rebuilt when the window outgrows them or shrinks below half of them.
TEST_F(RenderHostTest, ResizeRebuildsOnlyWhenNeeded) {
  struct Case {
    int w, h;
    int32_t lastX;  // the render surface's last column
  };
  for (const Case& c : {Case{600, 300, 599}, Case{300, 200, 399}, Case{150, 300, 149}}) {
    ASSERT_TRUE(host.load());
    ASSERT_EQ(host.create(400, 300), 0);
    host.view->resize(c.w, c.h);
    ASSERT_EQ(host.engine->OnResize(), 0) << host.errorText();
    IRender::POINT point{-1, 0};
    uint32_t value = 0;
    ASSERT_EQ(host.engine->GetZValue(&point, &value), 0);
    EXPECT_EQ(point.x, c.lastX) << c.w << "x" << c.h;
    host.unload();
  }
}

TEST_F(RenderHostTest, FullScreenAndBack) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(), 0);
  IRender& e = *host.engine;
  EXPECT_EQ(e.FlipToFullscreen(0), 0);
  ASSERT_EQ(e.FlipToFullscreen(1), 0) << host.errorText();
  EXPECT_EQ(e.IsFullscreen(), 1);
  EXPECT_TRUE(host.main->isFullScreen());
  EXPECT_EQ(modeOf(e), (Mode{1024, 768, 32}));
  ASSERT_EQ(e.ClearRender(), 0);
  ASSERT_EQ(e.Blit(), 0);
  EXPECT_GT(host.main->presentCount(), 0);
  ASSERT_EQ(e.FlipToFullscreen(0), 0) << host.errorText();
  EXPECT_EQ(e.IsFullscreen(), 0);
  EXPECT_FALSE(host.main->isFullScreen());
  EXPECT_EQ(modeOf(e), (Mode{1024, 768, 32}));
  EXPECT_EQ(e.IsValid(), 1);
}

TEST_F(RenderHostTest, RefusedModesFallBackTo640x480) {
  struct Case {
    const char* faults;
    Mode expected;
  };
  for (const Case& c : {Case{"refuse-mode=1024x768x32", {640, 480, 32}},
                        Case{"refuse-mode=1024x768x32,refuse-mode=640x480x32", {640, 480, 16}}}) {
    ASSERT_TRUE(host.load(c.faults));
    ASSERT_EQ(host.create(400, 300, 1, 1024, 768, 32), 0) << c.faults << ": " << host.errorText();
    EXPECT_EQ(host.engine->IsFullscreen(), 1);
    EXPECT_EQ(modeOf(*host.engine), c.expected) << c.faults;
    host.unload();
  }
}

// A desktop smaller than 640 x 480 offers no fallback mode: a refused full-screen mode is
// reported, not taken for success.
TEST_F(RenderHostTest, RefusedModeWithoutAFallbackFails) {
  setenv("LUMIVEX_DISPLAY_MODE", "600x400x16", 1);
  ASSERT_TRUE(host.load("refuse-mode=600x400x16"));
  EXPECT_EQ(host.create(400, 300, 1), static_cast<int32_t>(0x88760078));
  unsetenv("LUMIVEX_DISPLAY_MODE");
  EXPECT_EQ(host.errorText(), "SetDisplayMode failed\nCAUSE: DirectDraw does not support the requested mode\n");
  EXPECT_EQ(host.engine->IsValid(), 0);
  EXPECT_FALSE(host.main->isFullScreen());
}

TEST_F(RenderHostTest, LostPrimaryDuringBlitIsRestored) {
  ASSERT_TRUE(host.load("lose-at-present=1"));
  ASSERT_EQ(host.create(), 0);
  EXPECT_EQ(host.engine->Blit(), 0) << host.errorText();
  EXPECT_EQ(host.errorText(), "");
  EXPECT_EQ(host.engine->ClearRender(), 0);
  EXPECT_EQ(host.engine->Blit(), 0);
  EXPECT_EQ(host.view->pixel(0, 0), 0x949492u);
}

// Lost surfaces that cannot be restored: the restore's failure is what Blit returns.
TEST_F(RenderHostTest, LostPrimaryThatCannotBeRestored) {
  ASSERT_TRUE(host.load("lose-at-present=1,wrong-mode"));
  ASSERT_EQ(host.create(), 0);
  EXPECT_EQ(host.engine->Blit(), static_cast<int32_t>(0x8876024B));
  EXPECT_EQ(host.errorText(),
            "Restore Primary failed\nCAUSE: This surface can not be restored because it was created in a different "
            "mode.\n");
}

// The frame follows the view window when it moves, once the engine is told.
TEST_F(RenderHostTest, MovedViewWindowGetsTheFrameAfterOnMove) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(400, 300), 0);
  ASSERT_EQ(host.engine->ClearRender(), 0);
  host.view->moveTo(POINT{500, 400});
  ASSERT_EQ(host.engine->Blit(), 0);
  EXPECT_NE(host.view->pixel(0, 0), 0x949492u) << "drawn where the window was";
  EXPECT_EQ(host.engine->OnMove(), 0);
  ASSERT_EQ(host.engine->Blit(), 0);
  for (auto [x, y] : {std::pair{0, 0}, {399, 299}}) EXPECT_EQ(host.view->pixel(x, y), 0x949492u);
  EXPECT_EQ(host.engine->FlipToGDI(1), 0) << host.errorText();
  EXPECT_EQ(host.engine->FlipToGDI(0), 0) << host.errorText();
}

TEST_F(RenderHostTest, BusyBlitLosesTheFrameQuietly) {
  ASSERT_TRUE(host.load("busy-blits=1"));
  ASSERT_EQ(host.create(), 0);
  EXPECT_EQ(host.engine->Blit(), 0);
  EXPECT_EQ(host.errorText(), "");
  EXPECT_EQ(host.view->presentCount(), 0);
}

TEST_F(RenderHostTest, SetUpFailuresReadOutermostFirst) {
  struct Case {
    const char* faults;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {"missing=IDirectDraw4", static_cast<int32_t>(0x88762717), "CAUSE: Old version of DirectX\n"},
      {"fail-create-device", static_cast<int32_t>(0x887602C2),
       "InitRender failed\nD3D Device creation failed\nCAUSE: D3D reports INITFAILED\n"},
      {"oom-at-create-surface=2", static_cast<int32_t>(0x8876017C),
       "InitRender failed\nThere was not enough video memory to create the rendering surface.\nTo run this program in "
       "a window of this size, please adjust your display settings for a smaller desktop area or a lower palette size "
       "and restart the program\nCAUSE: DirectDraw does not have enough memory to perform the operation.\n"},
      {"missing=IDirect3D3", static_cast<int32_t>(0x88762711),
       "Initialization of Drivers Manager failed\nCAUSE: Generic Error\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(host.load(c.faults));
    EXPECT_EQ(host.create(), c.code) << c.faults;
    EXPECT_EQ(host.errorText(), c.text) << c.faults;
    EXPECT_EQ(host.engine->IsValid(), 0);
    host.unload();
  }
}

// A driver that cannot be loaded is left out; the display's own driver still serves.
TEST_F(RenderHostTest, AFailingSecondDriverIsDiscarded) {
  ASSERT_TRUE(host.load("second-driver-fails"));
  ASSERT_EQ(host.create(), 0) << host.errorText();
  EXPECT_EQ(host.engine->IsValid(), 1);
}

TEST_F(RenderHostTest, LentContextIsReleasedOnce) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(), 0);
  IRender::HDC dc = 0;
  ASSERT_EQ(host.engine->GetDC(dc), 0);
  EXPECT_NE(dc, 0u);
  EXPECT_NE(lvHandleResolve(dc, LV_HANDLE_DEVICE_CONTEXT), nullptr);
  host.engine->ReleaseDC();
  EXPECT_EQ(lvHandleResolve(dc, LV_HANDLE_DEVICE_CONTEXT), nullptr);
  host.engine->ReleaseDC();
  ASSERT_EQ(host.engine->GetDC(dc), 0);
  const uint32_t handles = lvHandleCount();
  host.engine->Destroy();  // releases the lent context with the surfaces
  EXPECT_EQ(lvHandleResolve(dc, LV_HANDLE_DEVICE_CONTEXT), nullptr);
  EXPECT_EQ(lvHandleCount(), handles - 1) << "released once, with nothing else";
  EXPECT_EQ(host.engine->IsValid(), 0);
}

}  // namespace

namespace {

// A full-screen switch that cannot set any mode leaves the windowed engine running and
// reports the failure.
using lvtest::RenderHostTest;

TEST_F(RenderHostTest, FailedSwitchKeepsThePreviousConfiguration) {
  ASSERT_TRUE(host.load("refuse-mode=1024x768x32,refuse-mode=640x480x32,refuse-mode=640x480x16"));
  ASSERT_EQ(host.create(), 0);
  EXPECT_NE(host.engine->FlipToFullscreen(1), 0);
  EXPECT_NE(host.errorText().find("Can't Init Render engine with new Driver"), std::string::npos) << host.errorText();
  EXPECT_EQ(host.engine->IsFullscreen(), 0);
  EXPECT_EQ(host.engine->IsValid(), 1);
  EXPECT_FALSE(host.main->isFullScreen());
  ASSERT_EQ(host.engine->ClearRender(), 0);
  ASSERT_EQ(host.engine->Blit(), 0);
  EXPECT_EQ(host.view->pixel(0, 0), 0x949492u);
}

// A call that succeeds leaves no text of an earlier failure behind.
TEST_F(RenderHostTest, SuccessClearsTheLastText) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(400, 300), 0);
  IRender& e = *host.engine;
  struct Case {
    const char* what;
    int32_t (*call)(IRender&);
  };
  const Case cases[] = {
      {"GetModeInfo", [](IRender& r) { uint32_t w, h, b; return r.GetModeInfo(w, h, b); }},
      {"GetFullModeInfo", [](IRender& r) { uint32_t w, h, b; return r.GetFullModeInfo(w, h, b); }},
      {"OnResize, viewports only", [](IRender& r) { return r.OnResize(); }},
      {"FlipToGDI", [](IRender& r) { return r.FlipToGDI(0); }},
  };
  for (const Case& c : cases) {
    uint32_t value = 0;
    ASSERT_NE(e.GetZValue(nullptr, &value), 0);
    ASSERT_NE(host.errorText(), "");
    EXPECT_EQ(c.call(e), 0) << c.what;
    EXPECT_EQ(host.errorText(), "") << c.what;
  }
  host.view->resize(900, 700);  // beyond the surfaces: rebuilt
  uint32_t value = 0;
  ASSERT_NE(e.GetZValue(nullptr, &value), 0);
  EXPECT_EQ(e.OnResize(), 0);
  EXPECT_EQ(host.errorText(), "") << "OnResize, surfaces rebuilt";
}

}  // namespace
