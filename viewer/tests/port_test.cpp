// Ports inside a toolkit-free parent: creation from fractions, the z-order by order
// numbers, child rendering and the bit button.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "viewer/bitbutton.h"
#include "viewer/port.h"
#include "viewer/port3d.h"

namespace {

// Create's result is 1 or 0, and the pixels are compared only when it is 1.
struct FractionCase {
  float left, top, right, bottom;
  int created;
  PortPixels pixels;
};

TEST(PortCreate, FractionsGivePixelsOrRefuse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const FractionCase cases[] = {
      {0.0f, 0.0f, 1.0f, 1.0f, 1, {10, 20, 650, 500}},
      {-0.5f, -1.0f, 2.0f, 1.5f, 1, {10, 20, 650, 500}},  // clamped to the view
      {0.25f, 0.5f, 0.75f, 1.0f, 1, {170, 260, 490, 500}},
      {0.2f, 0.2f, 0.2f, 0.8f, 0, {}},  // left not below right
      {0.1f, 0.9f, 0.5f, 0.3f, 0, {}},  // top not below bottom
      {nan, 0.0f, 1.0f, 1.0f, 0, {}},
      {0.0f, 0.0f, INFINITY, nan, 0, {}},
  };
  for (const FractionCase& c : cases) {
    PortHost host({10, 20, 650, 500});
    CPort port;
    port.SetRect(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(port.Create(3, "P", &host), c.created) << c.left << " " << c.top << " " << c.right << " " << c.bottom;
    EXPECT_EQ(port.windowExists(), c.created == 1);
    // A refused port must not leave an entry behind in its parent.
    EXPECT_EQ(host.children().size(), static_cast<size_t>(c.created));
    if (c.created) {
      EXPECT_EQ(port.pixels(), c.pixels);
      EXPECT_EQ(port.IsValid(), 1);
    }
  }
}

// The port keeps its fractions, not its first pixels, so Layout can work them out again: 0.5 of
// 1000 is 500 and 0.5 of 800 is 400.
TEST(PortCreate, LayoutFollowsTheClientArea) {
  PortHost host({0, 0, 640, 480});
  CPort port;
  port.SetRect(0.5f, 0.0f, 1.0f, 0.5f);
  ASSERT_EQ(port.Create(0, "P", &host), 1);
  host.setClientRect({0, 0, 1000, 800});
  port.Layout();
  EXPECT_EQ(port.pixels(), (PortPixels{500, 0, 1000, 400}));
  port.Fini();
  EXPECT_TRUE(host.children().empty());
  EXPECT_EQ(port.IsValid(), 0);
}

// Port names from the bottom of the z-order to the top.
std::string zOrder(const PortHost& host) {
  std::string names;
  // A child window that is no port appears as a null pointer in the list and is shown as a
  // question mark.
  for (CPort* p : host.children()) names += p ? p->name() : std::string("?");
  return names;
}

TEST(PortOrder, APortGoesAboveThePortsOfLowerOrEqualOrder) {
  PortHost host;
  CPort a, b, c;
  a.SetOrder(1);
  b.SetOrder(5);
  c.SetOrder(1);
  ASSERT_EQ(a.Create(0, "A", &host), 1);
  ASSERT_EQ(b.Create(1, "B", &host), 1);
  EXPECT_EQ(zOrder(host), "AB");
  ASSERT_EQ(c.Create(2, "C", &host), 1);
  EXPECT_EQ(zOrder(host), "ACB");  // above the port of equal order, below the higher one
  // Changing the order of an existing port also moves its window, here from the bottom to the top.
  EXPECT_EQ(a.SetOrder(7), 1);
  EXPECT_EQ(zOrder(host), "CBA");
}

// The result 0 says that the window could not be placed, yet the new order number is kept.
TEST(PortOrder, AWindowThatIsNoPortEndsTheWalk) {
  PortHost host;
  CPort a, b;
  ASSERT_EQ(a.Create(0, "A", &host), 1);
  host.addForeignChild();
  ASSERT_EQ(b.Create(1, "B", &host), 1);
  EXPECT_EQ(a.SetOrder(3), 0);
  EXPECT_EQ(a.GetOrder(), 3);
}

// The test asks for two consecutive numbers from 100 on, not for exact ones, so raises made
// earlier in the same run do not matter. "C" keeps its lower order and ends up at the bottom.
TEST(PortOrder, DoubleClicksRaiseWith100Then101) {
  PortHost host;
  C3DPort a, b, c;
  ASSERT_EQ(a.Create(0, "A", &host), 1);
  ASSERT_EQ(b.Create(1, "B", &host), 1);
  ASSERT_EQ(c.Create(2, "C", &host), 1);
  lv::MSG dbl{};
  dbl.message = lv::WM_LBUTTONDBLCLK;
  a.Dispatch(dbl);
  b.Dispatch(dbl);
  EXPECT_EQ(a.GetOrder() + 1, b.GetOrder());
  EXPECT_GE(a.GetOrder(), 100);
  EXPECT_EQ(zOrder(host), "CAB");  // the second is drawn last
}

// A port whose Render reports what the test asks and counts its calls.
class ScriptedPort : public CPort {
 public:
  ErrorStatus Render() override {
    ++renders;
    ErrorStatus s;
    s.code = code;
    s.text = text;
    return s;
  }
  int renders = 0;
  int32_t code = 0;
  std::string text;
};

// "A" is drawn in both passes, but "C" only in the first, because the failure of "B" ends the
// second before reaching it. The status keeps the port's code and adds the port's name.
TEST(RenderChildPorts, BottomToTopAndTheFirstFailureStops) {
  PortHost host;
  ScriptedPort a, b, c;
  ASSERT_EQ(a.Create(0, "A", &host), 1);
  ASSERT_EQ(b.Create(1, "B", &host), 1);
  ASSERT_EQ(c.Create(2, "C", &host), 1);
  EXPECT_EQ(RenderChildPorts(host).code, 0);
  b.code = 0x8876FFFF;
  b.text = "inner";
  const ErrorStatus failed = RenderChildPorts(host);
  EXPECT_EQ(failed.code, static_cast<int32_t>(0x8876FFFF));
  EXPECT_EQ(failed.text, "Render Port B failed\ninner");
  EXPECT_EQ(a.renders, 2);
  EXPECT_EQ(c.renders, 1);
  // With no inner text the line feed is left out too.
  b.text.clear();
  EXPECT_EQ(RenderChildPorts(host).text, "Render Port B failed");
}

// The last case has an enabled button with command 0: it still goes down and up, but there is
// nothing to post.
TEST(BitButton, ClickPostsItsCommandUnlessDisabled) {
  struct Case {
    int enabled, commandId;
    size_t posted;
  } cases[] = {{1, 33001, 1}, {0, 33001, 0}, {1, 0, 0}};
  for (const Case& c : cases) {
    PortHost host;
    CBitButton button;
    button.enabled = c.enabled;
    button.commandId = c.commandId;
    ASSERT_EQ(button.Create(0, "B", &host), 1);
    lv::MSG down{}, up{};
    down.message = lv::WM_LBUTTONDOWN;
    up.message = lv::WM_LBUTTONUP;
    button.Dispatch(down);
    // A disabled button ignores the press altogether, so its pressed state equals the enabled
    // value.
    EXPECT_EQ(button.pressed, c.enabled);
    button.Dispatch(up);
    EXPECT_EQ(button.pressed, 0);
    // Must stop the test on a mismatch, because the first entry is read next.
    ASSERT_EQ(host.posted().size(), c.posted);
    if (c.posted) {
      EXPECT_EQ(host.posted()[0].message, lv::WM_COMMAND);
      EXPECT_EQ(host.posted()[0].wParam, static_cast<uintptr_t>(c.commandId));
    }
    std::string info;
    button.Info(info);
    EXPECT_EQ(info, "BitButton 'B', Pressed(0), Enabled(" + std::to_string(c.enabled) + ")");
  }
}

// Init reports the missing window through its status even with no table given, and Info still
// works on a port that was never created.
TEST(C3DPortInit, WithoutWindowIsUninitialised) {
  C3DPort port;
  const ErrorStatus s = port.Init(nullptr);
  EXPECT_EQ(s.code, static_cast<int32_t>(0x88762713));
  std::string info;
  port.Info(info);
  EXPECT_EQ(info, "3D-port '', Faces: 0");
}

}  // namespace
