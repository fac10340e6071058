// The view's context menu for real, under Xvfb: the test's own toolkit application with a
// frame as the program's main window; a right-button release on the bus opens the popup
// over the frame, the test reads what it shows and where, then picks an item as a user
// would (or dismisses it), and the bus carries ":MAIN.BUTTON" with the item's id.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bus.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/tests/modulebus.h"
#include "panorama/tests/toolkitsession.h"
#include "platform/ddraw/tests/framewindow.h"

namespace {

using lvtest::FrameWindow;

// GTK's own calls on the native menu, looked up in the running process.
struct Gtk {
  void (*activateItem)(void*, void*, int) = nullptr;
  void (*deactivate)(void*) = nullptr;
  int (*visible)(void*) = nullptr;
  void* (*toplevel)(void*) = nullptr;
  void* (*window)(void*) = nullptr;
  int (*origin)(void*, int*, int*) = nullptr;
  int (*alwaysShowsImage)(void*) = nullptr;
  template <typename F>
  static void find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  bool load() {
    find(activateItem, "gtk_menu_shell_activate_item");
    find(deactivate, "gtk_menu_shell_deactivate");
    find(visible, "gtk_widget_get_visible");
    find(toplevel, "gtk_widget_get_toplevel");
    find(window, "gtk_widget_get_window");
    find(origin, "gdk_window_get_origin");
    find(alwaysShowsImage, "gtk_image_menu_item_get_always_show_image");
    return activateItem && deactivate && visible && toplevel && window && origin && alwaysShowsImage;
  }
};

struct SeenItem {
  std::string text;
  int bitmapWidth = 0, bitmapHeight = 0;
  uint32_t centre = 0;  // the bitmap's pixel (6, 6) as 0xRRGGBB
  uint32_t upper = 0;   // its pixel (6, 3)
  bool imageShown = false;  // GTK shows it whatever the desktop's menu-image setting
};

// Watches the frame for the popup: records its items once it opens, waits until GTK has
// it on the screen, notes where, and then picks the item with the text `choose` (empty:
// dismisses it).
class MenuPicker final : public wxTimer {
 public:
  MenuPicker(wxFrame* frame, const Gtk& gtk, const std::string& choose) : frame_(frame), gtk_(gtk), choose_(choose) {
    frame_->Bind(wxEVT_MENU_OPEN, &MenuPicker::opened, this);
  }
  ~MenuPicker() override { frame_->Unbind(wxEVT_MENU_OPEN, &MenuPicker::opened, this); }

  int opens = 0;
  bool onScreen = false;
  int left = 0, top = 0;
  std::vector<SeenItem> items;

 private:
  void opened(wxMenuEvent& event) {
    event.Skip();
    if (!event.GetMenu() || menu_) return;
    ++opens;
    menu_ = event.GetMenu();
    for (const wxMenuItem* item : menu_->GetMenuItems()) {
      SeenItem seen{item->GetItemLabelText().utf8_string()};
      if (const wxBitmap bitmap = item->GetBitmap(); bitmap.IsOk()) {
        seen.bitmapWidth = bitmap.GetWidth(), seen.bitmapHeight = bitmap.GetHeight();
        const wxImage image = bitmap.ConvertToImage();
        auto rgb = [&](int x, int y) {
          return uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y);
        };
        seen.centre = rgb(6, 6), seen.upper = rgb(6, 3);
        seen.imageShown = gtk_.alwaysShowsImage(item->GetMenuItem()) != 0;
      }
      items.push_back(seen);
    }
    Start(50);
  }
  void Notify() override {
    void* widget = menu_->m_menu;
    onScreen = gtk_.visible(widget) != 0;
    if (!onScreen && ++ticks_ < 100) return;
    Stop();
    if (void* where = gtk_.window(gtk_.toplevel(widget))) gtk_.origin(where, &left, &top);
    for (const wxMenuItem* item : menu_->GetMenuItems())
      if (!choose_.empty() && item->GetItemLabelText().utf8_string() == choose_) {
        gtk_.activateItem(widget, item->GetMenuItem(), 1);
        return;
      }
    gtk_.deactivate(widget);
  }

  wxFrame* frame_;
  const Gtk& gtk_;
  std::string choose_;
  wxMenu* menu_ = nullptr;
  int ticks_ = 0;
};

class ContextMenuOnScreen : public lvtest::ModuleOnBus {
 protected:
  static void SetUpTestSuite() { lvtest::ToolkitSession::start(); }
  static void TearDownTestSuite() { lvtest::ToolkitSession::stop(); }
  void SetUp() override {
    if (!lvtest::ToolkitSession::started()) GTEST_SKIP() << "no display: the toolkit cannot start";
    ASSERT_TRUE(gtk_.load());
    main_ = std::make_unique<FrameWindow>(wxSize(400, 300), wxPoint(40, 30));
    settle();
    ModuleOnBus::SetUp();
    attachImages(3);
    qxrMain().imageUnderCursor = 1;
    // What the host hands the module at init: its main window.
    qxrMain().windowHandle = static_cast<int32_t>(main_->handle());
  }
  void TearDown() override {
    if (!lvtest::ToolkitSession::started()) return;
    ModuleOnBus::TearDown();
    qxrMain().windowHandle = 0;
    main_.reset();
    settle();
  }
  // Lets the toolkit map and place the frame (or take it down).
  static void settle() { lvtest::ToolkitSession::settle(); }
  // The pointer over the frame's client point (x, y); its screen position.
  wxPoint pointAt(int x, int y) {
    main_->frame()->WarpPointer(x, y);
    settle();
    return wxGetMousePosition();
  }
  void rightRelease() {
    bus_.writePath(":MAIN.MOUSE.UP");
    bus_.writeInt(150);
    bus_.writeInt(100);
    bus_.writeInt(2);
    deliver();
  }
  // The ids of the ":MAIN.BUTTON" messages on the bus, in order, and the paths written.
  std::vector<int32_t> buttons() const {
    std::vector<int32_t> ids;
    for (const RecordedDelivery& d : recorder_.deliveries)
      if (d.path == "MAIN.BUTTON" && d.payload.size() >= 4) {
        int32_t id;
        std::memcpy(&id, d.payload.data(), 4);
        ids.push_back(id);
      }
    return ids;
  }
  bool wrote(const std::string& path) const {
    return std::any_of(recorder_.deliveries.begin(), recorder_.deliveries.end(),
                       [&](const RecordedDelivery& d) { return d.path == path; });
  }

  Gtk gtk_;
  std::unique_ptr<FrameWindow> main_;
};

constexpr uint32_t kSky = 0x6699FF, kRing = 0xCC2020;

TEST_F(ContextMenuOnScreen, TheImagePopupOpensByTheCursorAndMovesTheImageLeft) {
  const wxPoint cursor = pointAt(150, 100);
  MenuPicker picker(main_->frame(), gtk_, "Move Image Left");
  rightRelease();

  ASSERT_EQ(picker.opens, 1);
  EXPECT_TRUE(picker.onScreen);
  EXPECT_EQ(picker.left, cursor.x - 10);
  EXPECT_EQ(picker.top, cursor.y - 10);
  const char* expected[] = {"Select Image 02", "Move Image Left", "Move Image Right", "Create Hotspot"};
  ASSERT_EQ(picker.items.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(picker.items[i].text, expected[i]) << i;
    EXPECT_EQ(picker.items[i].bitmapWidth, 13) << i;
    EXPECT_EQ(picker.items[i].bitmapHeight, 13) << i;
    EXPECT_TRUE(picker.items[i].imageShown) << i;
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(picker.items[i].upper, kSky) << "the picture bitmap, item " << i;
  EXPECT_EQ(picker.items[3].centre, kRing) << "the hotspot bitmap";

  EXPECT_EQ(buttons(), std::vector<int32_t>{33024});
  // The module took its own command: the image under the cursor moved one place left.
  EXPECT_TRUE(wrote("TRACK.UNDO.SAVE"));
  EXPECT_EQ(qxrMain().images[0].file, "/photos/IMG_1.jpg");
  EXPECT_EQ(qxrMain().images[1].file, "/photos/IMG_0.jpg");
}

TEST_F(ContextMenuOnScreen, ALinkUnderTheCursorOpensTheLinkPopup) {
  PanoLink link;
  link.name = "Hotspot 1";
  qxrMain().links.push_back(link);
  qxrMain().linkUnderCursor = 0;
  pointAt(60, 40);
  MenuPicker picker(main_->frame(), gtk_, "Delete Hotspot");
  rightRelease();

  ASSERT_EQ(picker.opens, 1);
  std::vector<std::string> shown;
  for (const SeenItem& item : picker.items) shown.push_back(item.text);
  const std::vector<std::string> expected = {"Edit Hotspot 1", "Move", "Resize", "Delete Hotspot"};
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(picker.items.size(), 4u);
  EXPECT_EQ(picker.items[0].centre, kRing);
  EXPECT_EQ(picker.items[1].upper, kSky);
  EXPECT_EQ(buttons(), std::vector<int32_t>{33031});
}

TEST_F(ContextMenuOnScreen, EachItemSendsItsOwnCommand) {
  const struct {
    const char* text;
    int32_t id;
  } rows[] = {{"Select Image 02", 33021}, {"Move Image Right", 33025}, {"Create Hotspot", 33030}};
  std::vector<int32_t> expected;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    qxrMain().imageUnderCursor = 1;
    MenuPicker picker(main_->frame(), gtk_, row.text);
    rightRelease();
    ASSERT_EQ(picker.opens, 1);
    expected.push_back(row.id);
    EXPECT_EQ(buttons(), expected);
  }
  EXPECT_EQ(qxrMain().selectedImage, 1) << "Select Image chose the image under the cursor";
}

TEST_F(ContextMenuOnScreen, ADismissedMenuSendsNothing) {
  pointAt(200, 150);
  MenuPicker picker(main_->frame(), gtk_, "");
  rightRelease();
  ASSERT_EQ(picker.opens, 1);
  EXPECT_TRUE(buttons().empty());
  EXPECT_EQ(qxrMain().images[1].file, "/photos/IMG_1.jpg");
}

TEST_F(ContextMenuOnScreen, WithoutAMainWindowNothingOpensAndTheModuleGoesOn) {
  qxrMain().windowHandle = 0;
  MenuPicker picker(main_->frame(), gtk_, "Move Image Left");
  rightRelease();
  settle();
  EXPECT_EQ(picker.opens, 0);
  EXPECT_TRUE(buttons().empty());
  // A single panorama has no image menu either, even with a window.
  qxrMain().windowHandle = static_cast<int32_t>(main_->handle());
  CImage whole;
  pano().singlePanorama = &whole;
  rightRelease();
  settle();
  pano().singlePanorama = nullptr;
  EXPECT_EQ(picker.opens, 0);
  EXPECT_TRUE(buttons().empty());
}

}  // namespace
