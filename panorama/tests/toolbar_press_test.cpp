// The module presses the host's tool bar buttons through the tool bar's handle (a handle of
// another kind, or none, presses nothing) and posts keys to the view through its handle.
#include <gtest/gtest.h>

#include <vector>

#include "panorama/panohost.h"
#include "panorama/panomodule.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/handles.h"
#include "platform/toolbar.h"

namespace {

struct Sent {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

class RecordingToolbar final : public lv::ToolbarWindow {
 public:
  intptr_t sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    sent.push_back({message, wParam, lParam});
    return 1;
  }
  std::vector<Sent> sent;
};

TEST(ToolbarPress, ButtonsArePressedAndReleasedThroughTheToolbarHandle) {
  RecordingToolbar toolbar;
  const uint32_t handle = lvHandleCreate(static_cast<lv::ToolbarWindow*>(&toolbar), LV_HANDLE_TOOLBAR);
  pano().toolbar = handle;
  pressToolbarButton(33019, true);
  pressToolbarButton(33016, false);
  ASSERT_EQ(toolbar.sent.size(), 2u);
  EXPECT_EQ(toolbar.sent[0].message, lv::WM_USER + 3);
  EXPECT_EQ(toolbar.sent[0].wParam, 33019u);
  EXPECT_NE(toolbar.sent[0].lParam & 0xFFFF, 0);
  EXPECT_EQ(toolbar.sent[1].wParam, 33016u);
  EXPECT_EQ(toolbar.sent[1].lParam & 0xFFFF, 0);

  // The same object known only as a window is not a tool bar to the module.
  lvHandleRelease(handle, LV_HANDLE_TOOLBAR);
  const uint32_t window = lvHandleCreate(static_cast<lv::ToolbarWindow*>(&toolbar), LV_HANDLE_WINDOW);
  pano().toolbar = window;
  pressToolbarButton(33019, true);
  lvHandleRelease(window, LV_HANDLE_WINDOW);
  pano().toolbar = handle;  // released: resolves to nothing
  pressToolbarButton(33019, true);
  pano().toolbar = 0;
  EXPECT_EQ(toolbar.sent.size(), 2u);
}

class RecordingView final : public lv::HostWindow {
 public:
  ::RECT clientRect() const override { return ::RECT{0, 0, 10, 10}; }
  lv::POINT clientOrigin() const override { return lv::POINT{0, 0}; }
  void present(const uint32_t*, int, int, int) override {}
  void setFullScreen(bool) override {}
  bool isFullScreen() const override { return false; }
  bool isKeyDown(uint32_t) const override { return false; }
  int messageBox(const std::string&, const std::string&, uint32_t) override { return 0; }
  void* dialogParent() const override { return nullptr; }
  bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    posted.push_back({message, wParam, lParam});
    return true;
  }
  std::vector<Sent> posted;
};

TEST(ViewKeys, KeysArePostedToTheViewAsKeyDownMessages) {
  RecordingView view;
  const uint32_t handle = lvHandleCreate(static_cast<lv::HostWindow*>(&view), LV_HANDLE_WINDOW);
  pano().view = handle;
  postKeyDown(lv::VK_NEXT);
  lvHandleRelease(handle, LV_HANDLE_WINDOW);
  postKeyDown(lv::VK_PRIOR);  // the view is gone
  pano().view = 0;
  ASSERT_EQ(view.posted.size(), 1u);
  EXPECT_EQ(view.posted[0].message, lv::WM_KEYDOWN);
  EXPECT_EQ(view.posted[0].wParam, static_cast<uintptr_t>(lv::VK_NEXT));
}

}  // namespace
