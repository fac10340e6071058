// The external frame target through the engine, with the test target as Forward.so in
// this program's folder: opening for the render surface's format, frames with their
// drawn extents after each windowed blit, closing, and the failures that switch the
// option off.
#include "forwardfixture.h"

namespace {

using namespace lvtest;

bool isRed(uint32_t pixel) { return (pixel & 0xFF0000) > 0xC00000 && (pixel & 0xFF00) < 0x4000 && (pixel & 0xFF) < 0x40; }

TEST_F(ForwardTest, KeyEOpensTheTargetFramesReachItAndEClosesIt) {
  useViewport({0, 0, 0.5f, 1});
  ASSERT_FALSE(forwardLoaded());
  press('E');
  EXPECT_EQ(renderSettings().externalTarget, 1u);
  ForwardLog* log = forwardLog();
  ASSERT_NE(log, nullptr) << "the target was not loaded from " << forwardPath();
  EXPECT_EQ(log->opens, 1);
  EXPECT_EQ(log->bitsPerPixel, 32);
  EXPECT_EQ(log->masks[0], 0xFF0000u);
  EXPECT_EQ(log->masks[1], 0xFF00u);
  EXPECT_EQ(log->masks[2], 0xFFu);
  EXPECT_EQ(log->reserved, 0);

  ASSERT_EQ(drawTriangle(11, 10, 60, 60), 0) << errorText();
  ASSERT_EQ(log->sends, 1);
  EXPECT_EQ(log->width, 100);
  EXPECT_EQ(log->height, 100);
  EXPECT_EQ(log->pitch, 200 * 4);
  EXPECT_EQ(log->reserved, 0);
  // The left edge is rounded down to an even pixel.
  EXPECT_EQ(log->drawn.left, 10);
  EXPECT_EQ(log->drawn.top, 10);
  EXPECT_EQ(log->drawn.right, 60);
  EXPECT_EQ(log->drawn.bottom, 60);
  ASSERT_EQ(log->pixels.size(), 100u * 100u);
  EXPECT_TRUE(isRed(log->pixels[20 * 100 + 20])) << std::hex << log->pixels[20 * 100 + 20];
  EXPECT_EQ(log->pixels[90 * 100 + 90] & 0xFFFFFF, 0x949492u);
  // What was sent is what the view shows.
  EXPECT_EQ(view.pixel(20, 20), log->pixels[20 * 100 + 20]);

  press('E');
  EXPECT_EQ(renderSettings().externalTarget, 0u);
  EXPECT_FALSE(forwardLoaded());
  ASSERT_EQ(drawTriangle(11, 10, 60, 60), 0);
}

TEST_F(ForwardTest, ExtentsStayInsideTheLockedViewport) {
  useViewport({0.5f, 0, 1, 1});  // pixels 100 to 200 of the view
  press('E');
  ForwardLog* log = forwardLog();
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(drawTriangle(40, 20, 260, 130), 0) << errorText();
  ASSERT_EQ(log->sends, 1);
  EXPECT_EQ(log->width, 100);
  EXPECT_EQ(log->height, 100);
  EXPECT_GE(log->drawn.left, 100);
  EXPECT_LE(log->drawn.right, 200);
  EXPECT_GE(log->drawn.top, 0);
  EXPECT_LE(log->drawn.bottom, 100);
  EXPECT_LE(log->drawn.left, log->drawn.right);
  // The locked pixels begin at the viewport's corner: its first column is the view's 100th.
  EXPECT_EQ(log->pixels[30 * 100 + 0], view.pixel(100, 30));
  EXPECT_TRUE(isRed(log->pixels[30 * 100 + 0]));

  // Nothing drawn: an empty rectangle at the viewport's corner.
  ASSERT_EQ(drawNothing(), 0);
  ASSERT_EQ(log->sends, 2);
  EXPECT_EQ(log->drawn.left, 100);
  EXPECT_EQ(log->drawn.right, 100);
  EXPECT_EQ(log->drawn.top, 0);
  EXPECT_EQ(log->drawn.bottom, 0);
}

TEST_F(ForwardTest, AnUnusableTargetSwitchesTheOptionOff) {
  const struct {
    const char* kind;
    const char* text;
  } cases[] = {{"open-fails", "Open Forward failed"}, {"no-target", "Invalid Forward DLL!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    setenv("LV_TEST_FORWARD", c.kind, 1);
    renderSettings().externalTarget = 1;
    EXPECT_EQ(ApplyRenderOptions(), static_cast<int32_t>(0x8876FFFF));
    EXPECT_EQ(errorText(), c.text);
    EXPECT_EQ(renderSettings().externalTarget, 0u);
    EXPECT_FALSE(forwardLoaded());
    // The same through the key: the option is off again and the text stays for the host.
    press('E');
    EXPECT_EQ(renderSettings().externalTarget, 0u);
    EXPECT_EQ(errorText(), c.text);
    EXPECT_FALSE(forwardLoaded());
  }
}

TEST_F(ForwardTest, AFailedSendFailsTheBlit) {
  useViewport({0, 0, 1, 1});
  setenv("LV_TEST_FORWARD", "send-fails", 1);
  press('E');
  ASSERT_NE(forwardLog(), nullptr);
  EXPECT_EQ(drawTriangle(10, 10, 50, 50), static_cast<int32_t>(0x8876FFFF));
  EXPECT_EQ(errorText(), "Send Buffer to Forward failed");
  EXPECT_EQ(forwardLog()->sends, 1);
}

TEST_F(ForwardTest, FullScreenFramesAreNotSent) {
  useViewport({0, 0, 1, 1});
  press('E');
  ForwardLog* log = forwardLog();
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(engine().FlipToFullscreen(1), 0) << errorText();
  ASSERT_EQ(engine().SetCurrentViewport(0, 0), 0);
  ASSERT_EQ(drawTriangle(10, 10, 50, 50), 0) << errorText();
  EXPECT_EQ(log->sends, 0);
}

TEST_F(ForwardTest, FramesGoOnlyWhileTheOptionIsOn) {
  useViewport({0, 0, 1, 1});
  press('E');
  ForwardLog* log = forwardLog();
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(drawTriangle(10, 10, 50, 50), 0) << errorText();
  ASSERT_EQ(log->sends, 1);
  // The option goes off in the same apply that rebuilds the textures, which leaves the
  // target open until the next apply: no frame may reach it meanwhile.
  renderSettings().externalTarget = 0;
  textureSettings().reload = 1;
  ASSERT_EQ(ApplyRenderOptions(), 0) << errorText();
  ASSERT_TRUE(forwardLoaded());
  ASSERT_EQ(drawTriangle(10, 10, 50, 50), 0) << errorText();
  EXPECT_EQ(log->sends, 1);
  ASSERT_EQ(ApplyRenderOptions(), 0);
  EXPECT_FALSE(forwardLoaded());
}

TEST_F(ForwardTest, ATargetOpenedInFullScreenIsOpenedAgainForTheWindowsFormat) {
  useViewport({0, 0, 1, 1});
  ASSERT_EQ(engine().ChangeMode(800, 600, 16, 1), 0) << errorText();
  uint32_t w = 0, h = 0, bpp = 0;
  ASSERT_EQ(engine().GetModeInfo(w, h, bpp), 0);
  ASSERT_EQ(bpp, 16u) << "the full-screen mode must differ from the window's depth";
  press('E');
  ForwardLog* log = forwardLog();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->bitsPerPixel, 16);
  ASSERT_EQ(engine().FlipToFullscreen(0), 0) << errorText();
  ASSERT_EQ(engine().SetCurrentViewport(0, 0), 0);
  ASSERT_EQ(drawTriangle(10, 10, 50, 50), 0) << errorText();
  ASSERT_EQ(log->sends, 1);
  // The frames come in the window's 32-bit format, so the target must have been told.
  EXPECT_EQ(log->bitsPerPixel, 32);
  EXPECT_EQ(log->masks[0], 0xFF0000u);
  EXPECT_EQ(log->opens, 2);
  EXPECT_EQ(log->closes, 1);
  EXPECT_TRUE(isRed(log->pixels[20 * 100 + 20])) << std::hex << log->pixels[20 * 100 + 20];
}

TEST_F(ForwardTest, DestroyClosesTheTargetAndFreesItsModule) {
  press('E');
  ASSERT_TRUE(forwardLoaded());
  // A reference of the test's own keeps the record readable after the engine lets go.
  void* held = dlopen(forwardPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(held, nullptr);
  ForwardLog* log = forwardLog();
  EXPECT_EQ(log->closes, 0);
  engine().Destroy();
  EXPECT_EQ(log->closes, 1);
  dlclose(held);
  EXPECT_FALSE(forwardLoaded());
  EXPECT_EQ(renderSettings().externalTarget, 1u);  // the option itself is the user's
  // The next device opens the target again.
  ASSERT_EQ(engine().Create(main.handle(), view.handle(), 0, 0, 0, 0), 0);
  ASSERT_NE(forwardLog(), nullptr);
  EXPECT_EQ(forwardLog()->opens, 1);
}

}  // namespace
