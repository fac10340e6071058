// The present path from the engine's surfaces to the window: blits one to one copy whole
// rows, the window reads an unscaled 32-bit primary in place, and what reaches the
// window is the same pixel for pixel whichever way it went.
#include <random>
#include <vector>

#include "platform/ddraw/presentframe.h"
#include "platform/ddraw/rasterbands.h"
#include "platform/ddraw/tests/ddrawfixture.h"

namespace {

class Present : public lvtest::DeviceFixture {
 protected:
  // Every pixel its own colour; the top byte holds junk the window must not show.
  static uint32_t pattern(int x, int y) { return 0xA5000000u | static_cast<uint32_t>(x * 0x010203 + y * 0x300501); }
  void paint(IDirectDrawSurface4* s, int w, int h) {
    DDSURFACEDESC2 d = lvtest::surfaceDesc();
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = pattern(x, y);
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * 4, &v, 4);
      }
    s->Unlock(nullptr);
  }
  // A w x h surface holding the painted pattern's rectangle from at to, and 0 elsewhere.
  void expectCopied(IDirectDrawSurface4* dst, int w, int h, const RECT& from, const RECT& to) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
        const uint32_t want = inside ? pattern(x - to.left + from.left, y - to.top + from.top) & 0xFFFFFFu : 0u;
        ASSERT_EQ(rawPixel(dst, x, y) & 0xFFFFFFu, want) << x << "," << y;
      }
  }
};

TEST_F(Present, TheWindowGetsItsPartOfTheScreenWhereverItLies) {
  build(16, 8);
  IDirectDrawSurface4* s = offscreen(16, 8, 32);
  paint(s, 16, 8);
  struct Case {
    const char* what;
    POINT origin;
  } cases[] = {{"inside the screen (read in place)", {10, 20}},
               {"partly left of the screen (copied)", {-5, 20}},
               {"partly above the screen (copied)", {30, -3}}};
  for (const Case& c : cases) {
    window->moveTo(c.origin);
    RECT dest{c.origin.x, c.origin.y, c.origin.x + 16, c.origin.y + 8};
    ASSERT_EQ(primary->Blt(&dest, s, nullptr, DDBLT_WAIT, nullptr), DD_OK) << c.what;
    ASSERT_EQ(window->frameWidth(), 16) << c.what;
    ASSERT_EQ(window->frameHeight(), 8) << c.what;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool onScreen = c.origin.x + x >= 0 && c.origin.y + y >= 0;
        const uint32_t want = onScreen ? pattern(x, y) & 0xFFFFFFu : 0u;
        ASSERT_EQ(window->pixel(x, y), want) << c.what << " at " << x << "," << y;
      }
  }
  s->Release();
}

TEST_F(Present, AWindowPastTheScreensEdgeGetsThePartOnTheScreen) {
  build(16, 8);
  IDirectDrawSurface4* s = offscreen(16, 8, 32);
  paint(s, 16, 8);
  DDSURFACEDESC2 screen = lvtest::surfaceDesc();
  ASSERT_EQ(primary->GetSurfaceDesc(&screen), DD_OK);
  const LONG right = static_cast<LONG>(screen.dwWidth), bottom = static_cast<LONG>(screen.dwHeight);
  const POINT origin{right - 10, bottom - 3};
  window->moveTo(origin);
  RECT dest{origin.x, origin.y, origin.x + 16, origin.y + 8};
  ASSERT_EQ(primary->Blt(&dest, s, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  ASSERT_EQ(window->frameWidth(), 10);
  ASSERT_EQ(window->frameHeight(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(window->pixel(x, y), pattern(x, y) & 0xFFFFFFu) << x << "," << y;
  s->Release();
}

TEST_F(Present, OneToOneBlitsCopyTheRectangleExactly) {
  build(16, 8);
  IDirectDrawSurface4* src = offscreen(16, 8, 32);
  IDirectDrawSurface4* dst = offscreen(16, 8, 32);
  paint(src, 16, 8);
  RECT from{3, 2, 10, 6};
  RECT to{6, 3, 13, 7};
  ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
  expectCopied(dst, 16, 8, from, to);
  // Onto itself, overlapping: the rectangle as it was before the copy.
  RECT shifted{1, 1, 16, 8};
  RECT whole{0, 0, 15, 7};
  ASSERT_EQ(src->Blt(&shifted, src, &whole, DDBLT_WAIT, nullptr), DD_OK);
  for (int y = 1; y < 8; ++y)
    for (int x = 1; x < 16; ++x) ASSERT_EQ(rawPixel(src, x, y) & 0xFFFFFFu, pattern(x - 1, y - 1) & 0xFFFFFFu);
  // Partly outside the destination: only the part inside is written.
  RECT beyond{12, 5, 19, 9};
  RECT part{0, 0, 7, 4};
  ASSERT_EQ(dst->Blt(&beyond, src, &part, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(rawPixel(dst, 15, 7) & 0xFFFFFFu, rawPixel(src, 3, 2) & 0xFFFFFFu);
  src->Release();
  dst->Release();
}

// Blits large enough to be copied in bands of rows on several threads: one to one every
// row of the rectangle, and stretched the same pixels as on one thread.
TEST_F(Present, BlitsInBandsCopyEveryRow) {
  build(16, 8);
  IDirectDrawSurface4* src = offscreen(300, 200, 32);
  IDirectDrawSurface4* dst = offscreen(300, 200, 32);
  paint(src, 300, 200);
  RECT from{7, 5, 290, 180};
  RECT to{3, 11, 286, 186};
  lv::dd::setRasterThreads(4);
  ASSERT_EQ(dst->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
  expectCopied(dst, 300, 200, from, to);
  // Stretched from a 16-bit surface: converted and scaled, on 4 threads and on 1.
  IDirectDrawSurface4* narrow = offscreen(150, 100, 16);
  ASSERT_EQ(narrow->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  std::vector<uint32_t> frames[2];
  for (int threads : {4, 1}) {
    lv::dd::setRasterThreads(threads);
    ASSERT_EQ(dst->Blt(nullptr, narrow, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) frames[threads == 1].push_back(rawPixel(dst, x, y));
  }
  lv::dd::setRasterThreads(0);
  EXPECT_EQ(frames[0], frames[1]);
  narrow->Release();
  src->Release();
  dst->Release();
}

// The frames built for the window when it cannot read the surface in place (scaled in
// full screen, another pixel format, partly off the screen) against the pixel reader
// applied one pixel at a time, on one thread and in bands of rows on several.
TEST(PresentFrame, ComposedFramesMatchThePixelReaderPixelForPixel) {
  using lv::dd::PixelKind;
  constexpr uint32_t kW = 13, kH = 9;
  std::mt19937 random(5);
  PALETTEENTRY palette[256];
  for (PALETTEENTRY& e : palette) e = PALETTEENTRY{uint8_t(random()), uint8_t(random()), uint8_t(random()), 0};
  struct Shape {
    const char* what;
    bool scaled;
    POINT origin;
    int width, height;
  } shapes[] = {{"scaled up", true, {0, 0}, 31, 20}, {"scaled down", true, {0, 0}, 7, 4},
                {"scaled to the same size", true, {0, 0}, int(kW), int(kH)},
                {"past the right and the bottom", false, {6, 4}, 12, 8},
                {"past the left and the top", false, {-4, -2}, 10, 6},
                {"wholly outside", false, {20, 0}, 5, 5},
                {"scaled up, tall enough for bands", true, {0, 0}, 31, 75},
                {"past the bottom, tall enough for bands", false, {2, 3}, 12, 64}};
  for (PixelKind kind : {PixelKind::XRGB8888, PixelKind::ARGB8888, PixelKind::RGB565, PixelKind::ARGB4444,
                         PixelKind::RGB888, PixelKind::Pal8}) {
    const uint32_t bpp = lv::dd::bytesPerPixel(kind);
    const int32_t pitch = static_cast<int32_t>(kW * bpp + 6);
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * kH);
    for (uint8_t& b : pixels) b = static_cast<uint8_t>(random());
    const lv::dd::FrameSource source{pixels.data(), pitch, kW, kH, kind, kind == PixelKind::Pal8 ? palette : nullptr};
    for (const Shape& c : shapes)
      for (int threads : {1, 4}) {
        lv::dd::setRasterThreads(threads);
        std::vector<uint32_t> frame(3, 0xDEADBEEF);  // what was there before is replaced
        lv::dd::composeFrame(source, c.scaled, c.origin, c.width, c.height, frame);
        lv::dd::setRasterThreads(0);
        ASSERT_EQ(frame.size(), static_cast<size_t>(c.width) * c.height) << c.what;
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x) {
            const int64_t sx = c.scaled ? int64_t{x} * kW / c.width : int64_t{c.origin.x} + x;
            const int64_t sy = c.scaled ? int64_t{y} * kH / c.height : int64_t{c.origin.y} + y;
            uint32_t want = 0;
            if (sx >= 0 && sy >= 0 && sx < kW && sy < kH)
              want = lv::dd::readARGB(kind, pixels.data() + sy * pitch + sx * bpp, source.palette) & 0xFFFFFFu;
            ASSERT_EQ(frame[static_cast<size_t>(y) * c.width + x], want)
                << c.what << ", kind " << static_cast<int>(kind) << ", " << threads << " threads at " << x << "," << y;
          }
      }
  }
}

}  // namespace
