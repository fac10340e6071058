// The "Render Options" sheet on a display: this program's own wx application, the engine
// module loaded through the test host and created on a wx main window, the sheet opened
// through CallProperties and CallSetup; the tests act from the event loop (CallAfter) as
// a user would, on controls found by their ids, and press OK or Cancel.
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/ddraw/tests/framewindow.h"
#include "platform/handles.h"
#include "renderhost.h"

namespace {

using lvtest::FrameWindow;

// Scans the toolkit's list of top-level windows and matches on type, visibility and title. Null
// means no such sheet is showing, which the tests also use to tell whether OK or Cancel has closed
// it.
wxDialog* openSheet() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsShown() && dialog->GetTitle() == "Render Options")
      return dialog;
  return nullptr;
}

// Runs action from the event loop once the sheet is up.
void whenSheetIsOpen(std::function<void(wxDialog&)> action) {
  // Must be called before CallProperties or CallSetup: those block until the sheet closes, and the
  // queued call runs in the meantime. The action is copied into the closure, so each retry still
  // owns it, but whatever the action captured by reference must outlive the sheet.
  wxTheApp->CallAfter([action] {
    wxDialog* sheet = openSheet();
    // Shown is not enough: the sheet must also be modal, because the actions end a modal run.
    // Until both hold, the call queues itself again for a later turn of the loop.
    if (!sheet || !sheet->IsModal()) return whenSheetIsOpen(action);
    action(*sheet);
  });
}

// Looks up the page first and the control inside it, because ids repeat between pages: 1020 is
// "&Alpha Blend enable" on the texture page and "Use " on the environment page. The result is null
// if the page is missing, the id is missing, or the control is not a T.
template <class T>
T* control(wxWindow& within, int page, int id) {
  wxWindow* panel = within.FindWindow(page);
  return panel ? dynamic_cast<T*>(panel->FindWindow(id)) : nullptr;
}

// Setting a wx control's value from code does not raise the event a user's action would, so the
// helpers below set the state and then send the event through here. The handler has run by the
// time this returns.
void send(wxWindow* window, wxEventType type, int value) {
  wxCommandEvent event(type, window->GetId());
  event.SetEventObject(window);
  event.SetInt(value);
  window->GetEventHandler()->ProcessEvent(event);
}
// The box is flipped before the event goes out, so a handler sees the new state both in the
// control and in the event.
void click(wxCheckBox* box) {
  box->SetValue(!box->GetValue());
  send(box, wxEVT_CHECKBOX, box->GetValue());
}
void choose(wxRadioButton* button) {
  button->SetValue(true);
  send(button, wxEVT_RADIOBUTTON, 1);
}
// The index is the position in the list, so the callers depend on the order of the items; index 0
// of the reduce filter is "Nearest".
void choose(wxChoice* list, int index) {
  list->SetSelection(index);
  send(list, wxEVT_CHOICE, index);
}
// Looks in the whole sheet, since the buttons do not belong to a page.
void press(wxDialog& sheet, int id) { send(sheet.FindWindow(id), wxEVT_BUTTON, 0); }

// The first four are window ids of the pages, which control() takes as its page; the last three
// are ids of the sheet's buttons. OK and Cancel are 1 and 2 here, not wxID_OK and wxID_CANCEL.
enum { kDevices = 6001, kRender = 132, kTexture = 133, kEnvironment = 102, kOk = 1, kCancel = 2, kApply = 0x3021 };

// A sheet that a failed test left open is closed, so the next test can run.
class Watchdog final : public wxTimer {
 public:
  // Timer events are delivered inside the sheet's modal loop too, so this fires while the test is
  // blocked in CallProperties. Ending the modal run lets that call return, and the recorded
  // failure marks the test.
  void Notify() override {
    if (wxDialog* sheet = openSheet()) {
      ADD_FAILURE() << "the sheet was left open";
      sheet->EndModal(kCancel);
    }
  }
};

// Brings up a fresh engine on a main window and a 240 by 160 view for each test, and takes it down
// again. The tests therefore start from the default options, and a change made by one does not
// reach the next.
class SheetTest : public lvtest::RenderHostTest {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown.
    ASSERT_TRUE(host.load());
    ASSERT_EQ(engine().Create(main.handle(), view.handle(), 0, 0, 0, 0), 0) << host.errorText();
    // A group with a material has the device's texture formats listed.
    ASSERT_EQ(engine().InitGroup(0, nullptr), 0);
    CMtl material;
    // Clears the whole object, so the engine is given one material with zero in its fields rather
    // than stack garbage. The cast to void* tells the compiler that writing over a class type is
    // intended.
    std::memset(static_cast<void*>(&material), 0, sizeof material);
    engine().InitMaterials(0, &material, 1);
    // The period counts from here, not from the opening of a sheet, and the timer repeats. A test
    // that opens several sheets shares the same 8 seconds, and a slow one has its current sheet
    // closed at the tick.
    watchdog.Start(8000);
  }
  void TearDown() override {
    // Stopped first, so no tick can arrive while the engine is being taken down.
    watchdog.Stop();
    lvtest::RenderHostTest::TearDown();
    // The toolkit keeps nothing of the module: it unloads and starts afresh next time.
    EXPECT_EQ(dlopen(lvtest::modulePath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
  }
  IRender& engine() { return *host.engine; }
  // Hands the engine a key-down message directly, without going through a window's queue or the
  // keyboard focus. Fields not set here stay zero.
  void key(uint32_t code) {
    lv::MSG message{};
    message.message = lv::WM_KEYDOWN;
    message.wParam = code;
    engine().systemMessage(&message);
  }

  FrameWindow main;
  lv::HeadlessWindow view{240, 160, {8, 40}};
  Watchdog watchdog;
};

TEST_F(SheetTest, PagesShowTheirControlsAndCancelChangesNothing) {
  key('Z');  // the keys' options show in the sheet
  // Switches mip-mapping on over the bus before the sheet opens: a path, a value, then the call
  // that has the message handled. The table below expects "&MipMapping" checked as a result.
  host.bus->writePath(":RENDER.MIPMAP");
  host.bus->writeChar(1);
  host.bus->handleMessage();
  // Set inside the callback and checked after CallProperties, so a call that returned without
  // showing the sheet cannot pass unnoticed.
  bool ran = false;
  whenSheetIsOpen([&](wxDialog& sheet) {
    ran = true;
    EXPECT_EQ(sheet.GetParent(), main.dialogParent());
    // The book has no id used here; it is reached as the parent of one of its pages.
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kDevices)->GetParent());
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 4u);
    const char* titles[] = {"Devices", "Render", "Texture", "Environment"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(book->GetPageText(i), titles[i]);
    EXPECT_EQ(book->GetSelection(), 0);
    // The framework's Apply is hidden; Cancel took its place and OK Cancel's.
    wxWindow *ok = sheet.FindWindow(kOk), *cancel = sheet.FindWindow(kCancel), *apply = sheet.FindWindow(kApply);
    // A fatal assertion inside the callback returns from the callback alone. The sheet then stays
    // open until the watchdog closes it.
    ASSERT_TRUE(ok && cancel && apply);
    EXPECT_FALSE(apply->IsShown());
    EXPECT_TRUE(ok->IsShown() && cancel->IsShown());
    // Cancel must sit exactly where the hidden Apply is, with OK ending to the left of it on the
    // same line.
    EXPECT_EQ(cancel->GetPosition(), apply->GetPosition());
    EXPECT_LT(ok->GetRect().GetRight(), cancel->GetPosition().x);
    EXPECT_EQ(ok->GetPosition().y, cancel->GetPosition().y);

    // Labels are compared with their "&" mnemonic marks and trailing spaces, so the texts must
    // match to the character. The page column is needed because 1020, 1021 and 1022 each appear on
    // two pages.
    const struct {
      int page, id;
      const char* text;
      bool checked;
    } checks[] = {{kRender, 1017, "&Z-buffer enable", false},   {kRender, 1003, "&Dither enable", true},
                  {kRender, 1035, "&Specular enable", true},    {kRender, 1018, "&Antialias", false},
                  {kRender, 1036, "&Textures enable", true},    {kRender, 1043, "Send to External Target", false},
                  {kRender, 1029, "Turn off &Render", false},   {kTexture, 1022, "&Perspective correct", true},
                  {kTexture, 1021, "&MipMapping", true},         {kTexture, 1019, "&Color Key enable", true},
                  {kTexture, 1020, "&Alpha Blend enable", true}, {kTexture, 1039, "Use Auto Managment", true},
                  {kEnvironment, 1020, "Use ", false},          {kEnvironment, 1021, "Use ", true},
                  {kEnvironment, 1022, "Solid", false}};
    for (const auto& c : checks) {
      auto* box = control<wxCheckBox>(sheet, c.page, c.id);
      ASSERT_NE(box, nullptr) << c.text;
      EXPECT_EQ(box->GetLabel(), c.text);
      EXPECT_EQ(box->GetValue(), c.checked) << c.text;
    }
    const struct {
      int page, id;
      const char* text;
      bool chosen;
    } radios[] = {{kRender, 1038, "Back-to-Front", true}, {kRender, 1039, "Front-to-Back", false},
                  {kRender, 1001, "Flat", false},         {kRender, 1004, "Gouraud", true},
                  {kRender, 1005, "Phong", false},        {kRender, 1006, "Solid", true},
                  {kRender, 1007, "Wireframe", false},    {kRender, 1008, "Point", false},
                  {kTexture, 1028, "Auto", true},         {kEnvironment, 1031, "Linear", true},
                  {kEnvironment, 1032, "Expon", false}};
    for (const auto& r : radios) {
      auto* button = control<wxRadioButton>(sheet, r.page, r.id);
      ASSERT_NE(button, nullptr) << r.text;
      EXPECT_EQ(button->GetLabel(), r.text);
      EXPECT_EQ(button->GetValue(), r.chosen) << r.text;
    }
    auto* reduce = control<wxChoice>(sheet, kTexture, 1037);
    ASSERT_NE(reduce, nullptr);
    EXPECT_EQ(reduce->GetCount(), 6u);
    EXPECT_EQ(reduce->GetStringSelection(), "Linear-Mip-Linear");
    EXPECT_EQ(control<wxChoice>(sheet, kTexture, 1036)->GetStringSelection(), "Linear");
    EXPECT_EQ(control<wxTextCtrl>(sheet, kEnvironment, 1023)->GetValue(), "100");
    EXPECT_EQ(control<wxTextCtrl>(sheet, kEnvironment, 1028)->GetValue(), "10000");
    EXPECT_EQ(control<wxTextCtrl>(sheet, kEnvironment, 1034)->GetValue(), "0.5");
    // These have no state to read at this point, so the check asks for any kind of window with the
    // id.
    for (int id : {1035, 1036, 1038}) EXPECT_NE(control<wxWindow>(sheet, kEnvironment, id), nullptr) << id;
    auto* modes = control<wxChoice>(sheet, kDevices, 1001);
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->GetStringSelection(), "1024 x 768 x 32");
    EXPECT_GT(control<wxChoice>(sheet, kDevices, 1005)->GetCount(), 0u);
    EXPECT_GT(control<wxChoice>(sheet, kDevices, 1004)->GetCount(), 0u);

    // The mip-map check box and the reduce filter move together; a palettized format
    // disables mip-mapping.
    auto* mipmapping = control<wxCheckBox>(sheet, kTexture, 1021);
    // Mip-mapping is on at this point. With "Nearest" chosen, the first click turns it off and
    // leaves the filter; the second turns it on and moves the filter to "Linear-Mip-Linear"; the
    // third turns it off and drops the filter to "Linear".
    choose(reduce, 0);
    click(mipmapping);  // off: the filter stays
    click(mipmapping);  // on over "Nearest"
    EXPECT_EQ(reduce->GetStringSelection(), "Linear-Mip-Linear");
    click(mipmapping);
    EXPECT_EQ(reduce->GetStringSelection(), "Linear");
    auto* formats = control<wxChoice>(sheet, kTexture, 1032);
    ASSERT_NE(formats, nullptr);
    // The formats come from the device, so the entry is found by its text and not by a fixed
    // index.
    const int palettized = formats->FindString("8-bit Palettized");
    ASSERT_NE(palettized, wxNOT_FOUND);
    EXPECT_NE(formats->FindString("R:5  G:6  B:5  A:0"), wxNOT_FOUND);
    choose(formats, palettized);
    EXPECT_FALSE(mipmapping->IsEnabled());
    EXPECT_FALSE(mipmapping->GetValue());
    // Three changes on two pages, made only to be thrown away: the order, the Z-buffer and the
    // full-screen mode. The checks after the sheet closes look for each of them.
    choose(control<wxRadioButton>(sheet, kRender, 1039));
    click(control<wxCheckBox>(sheet, kRender, 1017));
    choose(modes, 0);
    press(sheet, kCancel);
  });
  uint32_t w = 0, h = 0, bpp = 0;
  // Read before the sheet opens and again after it closes; the two triples must be equal once
  // Cancel has discarded the chosen mode.
  ASSERT_EQ(engine().GetFullModeInfo(w, h, bpp), 0);
  EXPECT_EQ(engine().CallProperties(), 0);
  EXPECT_TRUE(ran);
  // 0 is Back-to-Front, the order selected when the sheet opened; taking Front-to-Back would give
  // 1.
  EXPECT_EQ(engine().GetOrder(), 0);
  uint32_t w2 = 0, h2 = 0, bpp2 = 0;
  ASSERT_EQ(engine().GetFullModeInfo(w2, h2, bpp2), 0);
  EXPECT_EQ(std::tie(w, h, bpp), std::tie(w2, h2, bpp2));
  // Nothing changed: the next sheet shows the same.
  whenSheetIsOpen([&](wxDialog& sheet) {
    EXPECT_FALSE(control<wxCheckBox>(sheet, kRender, 1017)->GetValue());
    EXPECT_TRUE(control<wxRadioButton>(sheet, kRender, 1038)->GetValue());
    EXPECT_TRUE(control<wxCheckBox>(sheet, kTexture, 1021)->IsEnabled());
    EXPECT_NE(control<wxChoice>(sheet, kTexture, 1032)->GetStringSelection(), "8-bit Palettized");
    press(sheet, kCancel);
  });
  EXPECT_EQ(engine().CallProperties(), 0);
}

// The texts a page shows, in the order of its controls: group captions, labels, check
// boxes and radio buttons.
void collectTexts(wxWindow* window, std::vector<std::string>& texts) {
  // Walks depth first and adds a control's own text before those of its children, so a group
  // caption comes ahead of what it holds. Lists and text fields are passed over but still
  // descended into.
  for (wxWindow* child : window->GetChildren()) {
    if (dynamic_cast<wxStaticBox*>(child) || dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child) ||
        dynamic_cast<wxRadioButton*>(child))
      texts.push_back(child->GetLabel().utf8_string());
    collectTexts(child, texts);
  }
}

TEST_F(SheetTest, EveryPageShowsItsTextsInOrder) {
  using Texts = std::vector<std::string>;
  // The order is that of the child windows, so adding, removing or reordering a control on a page
  // means changing its list here. The trailing spaces, as in "3D Device ", are part of the
  // expected text.
  const std::pair<int, Texts> pages[] = {
      {kDevices, {"Windowed", "3D Device", "Full Screen", "3D Device ", "Mode"}},
      {kRender,
       {"&Z-buffer enable", "&Dither enable", "&Specular enable", "&Antialias", "&Textures enable",
        "Send to External Target", "Turn off &Render", "Order :", "Back-to-Front", "Front-to-Back", "Shade Mode",
        "Flat", "Gouraud", "Phong", "Fill Mode", "Solid", "Wireframe", "Point"}},
      {kTexture,
       {"&Perspective correct", "&MipMapping", "&Color Key enable", "&Alpha Blend enable", "Use Auto Managment", "Size",
        "Auto", "Force 256 x 256", "Magnify :", "Reduce :", "Pixel Format : "}},
      {kEnvironment,
       {"Fog", "Use ", "Linear", "Expon", "Color", "Start Range", "End Range", "Density ", "Ambient Light", "Use ",
        "Color", "Background", "Solid", "Color"}},
  };
  bool ran = false;
  whenSheetIsOpen([&](wxDialog& sheet) {
    ran = true;
    for (const auto& [page, expected] : pages) {
      wxWindow* panel = sheet.FindWindow(page);
      ASSERT_NE(panel, nullptr) << page;
      Texts texts;
      collectTexts(panel, texts);
      // Compares the whole list at once, so an extra or missing text fails as well as a changed
      // one.
      EXPECT_EQ(texts, expected) << page;
    }
    auto* magnify = control<wxChoice>(sheet, kTexture, 1036);
    ASSERT_NE(magnify, nullptr);
    ASSERT_EQ(magnify->GetCount(), 2u);
    EXPECT_EQ(magnify->GetString(0), "Nearest");
    EXPECT_EQ(magnify->GetString(1), "Linear");
    auto* reduce = control<wxChoice>(sheet, kTexture, 1037);
    ASSERT_NE(reduce, nullptr);
    // The order matters beyond looks, since a choice is reported by index.
    const char* reduceItems[] = {"Nearest", "Linear", "Mip-Nearest", "Mip-Linear", "Linear-Mip-Nearest",
                                 "Linear-Mip-Linear"};
    ASSERT_EQ(reduce->GetCount(), 6u);
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(reduce->GetString(i), reduceItems[i]) << i;
    EXPECT_EQ(control<wxRadioButton>(sheet, kTexture, 1028)->GetLabel(), "Auto");
    press(sheet, kCancel);
  });
  EXPECT_EQ(engine().CallProperties(), 0);
  EXPECT_TRUE(ran);
}

TEST_F(SheetTest, RenderPageOkAppliesWithoutARebuildAndItsPageOpensNext) {
  // Leaves known contents on the render surface before the options change. No frame is rendered
  // afterwards, so the later Blit can show them only if the surface survived OK.
  ASSERT_EQ(engine().ClearRender(), 0);
  whenSheetIsOpen([&](wxDialog& sheet) {
    choose(control<wxRadioButton>(sheet, kRender, 1039));  // Front-to-Back
    click(control<wxCheckBox>(sheet, kRender, 1035));
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kRender)->GetParent());
    // Page 1 is Render. The sheet must be on it when OK is pressed, because the next sheet is
    // expected to open on the same page.
    book->SetSelection(1);
    press(sheet, kOk);
  });
  ASSERT_EQ(engine().CallProperties(), 0) << host.errorText();
  EXPECT_EQ(engine().GetOrder(), 1);
  // The render surface was kept: what was cleared before is still there.
  ASSERT_EQ(engine().Blit(), 0);
  // The middle of the 240 by 160 view, holding the colour ClearRender left.
  EXPECT_EQ(view.pixel(120, 80), 0x949492u);
  whenSheetIsOpen([&](wxDialog& sheet) {
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kRender)->GetParent());
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_FALSE(control<wxCheckBox>(sheet, kRender, 1035)->GetValue());
    EXPECT_TRUE(control<wxRadioButton>(sheet, kRender, 1039)->GetValue());
    press(sheet, kCancel);
  });
  EXPECT_EQ(engine().CallProperties(), 0);
}

TEST_F(SheetTest, ADensityOutsideZeroToOneKeepsTheEnvironmentPageOpen) {
  bool refused = false;
  whenSheetIsOpen([&](wxDialog& sheet) {
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kRender)->GetParent());
    // Starts on Render, not Environment, so that the later check for page 3 proves that the sheet
    // itself moved to the page with the bad value.
    book->SetSelection(1);
    control<wxTextCtrl>(sheet, kEnvironment, 1034)->SetValue("1.5");
    press(sheet, kOk);
    // Looks again on a later turn of the loop, after OK has been dealt with. The book is captured
    // by value because the enclosing callback, and its local pointer, will be gone by then.
    wxTheApp->CallAfter([&, book] {
      wxDialog* still = openSheet();
      refused = still != nullptr;
      ASSERT_NE(still, nullptr) << "the sheet closed";
      EXPECT_EQ(book->GetSelection(), 3);
      // The main window records the message box, caption and text joined by a colon, and exactly
      // one is expected for the one refused value.
      ASSERT_EQ(main.messages.size(), 1u);
      EXPECT_EQ(main.messages[0], "Render Options: Please enter a number between 0 and 1.");
      control<wxTextCtrl>(*still, kEnvironment, 1034)->SetValue("0.25");
      // Now in range, so OK closes the sheet and lets CallProperties return.
      press(*still, kOk);
    });
  });
  ASSERT_EQ(engine().CallProperties(), 0) << host.errorText();
  EXPECT_TRUE(refused);
  whenSheetIsOpen([&](wxDialog& sheet) {
    EXPECT_EQ(control<wxTextCtrl>(sheet, kEnvironment, 1034)->GetValue(), "0.25");
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kRender)->GetParent());
    EXPECT_EQ(book->GetSelection(), 3);
    press(sheet, kCancel);
  });
  EXPECT_EQ(engine().CallProperties(), 0);
}

TEST_F(SheetTest, SetupShowsTheDevicesPageAlone) {
  whenSheetIsOpen([&](wxDialog& sheet) {
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kDevices)->GetParent());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetPageCount(), 1u);
    // The other pages are not just hidden: their windows do not exist in this sheet.
    EXPECT_EQ(sheet.FindWindow(kRender), nullptr);
    press(sheet, kOk);
  });
  EXPECT_EQ(engine().CallSetup(), 0) << host.errorText();
}

// The few GTK calls the swatch test makes, taken from the GTK the toolkit has loaded.
struct Gtk {
  // Passed to GTK by pointer, so it must keep the layout of GdkRGBA: four doubles in this order.
  struct Rgba {
    double red, green, blue, alpha;
  };
  template <class F>
  static F get(const char* name) {
    // Searches the libraries already loaded in the process, so the test does not link to GTK
    // itself. A name that is not found gives null, which complete() catches before the first call.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  int (*width)(void*) = get<int (*)(void*)>("gtk_widget_get_allocated_width");
  int (*height)(void*) = get<int (*)(void*)>("gtk_widget_get_allocated_height");
  void (*draw)(void*, cairo_t*) = get<void (*)(void*, cairo_t*)>("gtk_widget_draw");
  int (*visible)(void*) = get<int (*)(void*)>("gtk_widget_get_visible");
  size_t (*chooserDialogType)() = get<size_t (*)()>("gtk_color_selection_dialog_get_type");
  void* (*selection)(void*) = get<void* (*)(void*)>("gtk_color_selection_dialog_get_color_selection");
  int (*isA)(void*, size_t) = get<int (*)(void*, size_t)>("g_type_check_instance_is_a");
  void (*getRgba)(void*, Rgba*) = get<void (*)(void*, Rgba*)>("gtk_color_selection_get_current_rgba");
  void (*setRgba)(void*, const Rgba*) = get<void (*)(void*, const Rgba*)>("gtk_color_selection_set_current_rgba");
  void (*respond)(void*, int) = get<void (*)(void*, int)>("gtk_dialog_response");
  // Mirrors GList, the data pointer followed by the two links, so that the list GTK returns can be
  // walked.
  struct List {
    void* data;
    List *next, *prev;
  };
  List* (*toplevels)() = get<List* (*)()>("gtk_window_list_toplevels");
  void (*freeList)(List*) = get<void (*)(List*)>("g_list_free");
  // The value of GTK_RESPONSE_OK, which answers the dialog as its OK button would.
  static constexpr int kResponseOk = -5;
  // Must be true before the pointers are used, since calling a missing one would crash the test.
  bool complete() const {
    return width && height && draw && visible && chooserDialogType && isA && getRgba && setRgba && selection &&
           respond && toplevels && freeList;
  }
};

// The swatch as GTK draws it: the colour of its client area's corners and middle.
std::vector<uint32_t> swatchPixels(const Gtk& gtk, wxWindow* swatch) {
  void* widget = swatch->GetHandle();
  const int width = gtk.width(widget), height = gtk.height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // Magenta goes down first, so a spot the swatch fails to paint reads 0xFF00FF and matches
  // neither the grey nor the red the test expects.
  cairo_set_source_rgb(cr, 1, 0, 1);
  cairo_paint(cr);
  gtk.draw(widget, cr);
  cairo_destroy(cr);
  // Finishes pending drawing before the memory is read directly.
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  // Rows may be padded, so a pixel lies at y * stride + x * 4: for (2, 2) that is two strides plus
  // 8 bytes. The format leaves the top byte undefined, hence the mask to 24 bits.
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<uint32_t> pixels;
  // Inside the sunken border: two pixels in from each edge.
  for (auto [x, y] : {std::pair{2, 2}, {width - 3, 2}, {2, height - 3}, {width - 3, height - 3}, {width / 2, height / 2}})
    pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
  cairo_surface_destroy(surface);
  return pixels;
}

// Returns the first visible GTK colour dialog, or null while none is up. Freeing the list releases
// its cells, not the windows, so the result stays usable.
void* openColourChooser(const Gtk& gtk) {
  void* found = nullptr;
  Gtk::List* windows = gtk.toplevels();
  for (Gtk::List* at = windows; at && !found; at = at->next)
    if (gtk.isA(at->data, gtk.chooserDialogType()) && gtk.visible(at->data)) found = at->data;
  gtk.freeList(windows);
  return found;
}

// Calls action every 20 ms until it answers true (a GLib timeout, which runs inside any
// modal loop, GTK's own included).
class Poll final : public wxTimer {
 public:
  // Runs from construction on, and destroying the object stops it. The caller must keep it alive
  // until the action has answered.
  explicit Poll(std::function<bool()> action) : action_(std::move(action)) { Start(20); }
  void Notify() override {
    if (action_()) Stop();
  }

 private:
  std::function<bool()> action_;
};

TEST_F(SheetTest, ColourSwatchPaintsItsColourAndTakesTheDialogsChoice) {
  const Gtk gtk;
  ASSERT_TRUE(gtk.complete());
  std::vector<uint32_t> before, after;
  Gtk::Rgba offered{};
  whenSheetIsOpen([&](wxDialog& sheet) {
    auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kRender)->GetParent());
    book->SetSelection(3);
    // Waits a turn of the loop after the page change before the swatch is measured and drawn, then
    // finds the sheet afresh.
    wxTheApp->CallAfter([&] {
      wxDialog* open = openSheet();
      ASSERT_NE(open, nullptr);
      wxWindow* fog = control<wxWindow>(*open, kEnvironment, 1036);
      ASSERT_NE(fog, nullptr);
      before = swatchPixels(gtk, fog);
      // The click opens the colour dialog; answered from the loop it runs.
      Poll answer([&] {
        void* chooser = openColourChooser(gtk);
        // The dialog is not up yet; false keeps the poll going.
        if (!chooser) return false;
        // The offered colour is read before red overwrites it.
        gtk.getRgba(gtk.selection(chooser), &offered);
        const Gtk::Rgba red{1.0, 0.0, 0.0, 1.0};
        gtk.setRgba(gtk.selection(chooser), &red);
        gtk.respond(chooser, Gtk::kResponseOk);
        return true;
      });
      wxMouseEvent down(wxEVT_LEFT_DOWN);
      down.SetEventObject(fog);
      // Does not return until the colour dialog has been answered by the poll above, so the swatch
      // drawn next already has the new colour.
      fog->GetEventHandler()->ProcessEvent(down);
      after = swatchPixels(gtk, fog);
      press(*open, kOk);
    });
  });
  ASSERT_EQ(engine().CallProperties(), 0) << host.errorText();
  // 0xC8C8C8 is the fog colour at start; the dialog offered it and its OK took red.
  EXPECT_EQ(before, std::vector<uint32_t>(5, 0xC8C8C8u));
  EXPECT_NEAR(offered.red, 200.0 / 255.0, 1e-3);
  EXPECT_NEAR(offered.blue, 200.0 / 255.0, 1e-3);
  EXPECT_EQ(after, std::vector<uint32_t>(5, 0xFF0000u));
}

// Keys as the user types them (through the X server): Enter in a field presses OK, which
// still checks the values; Escape is Cancel.
void typeInto(wxWindow* field, int key) {
  wxUIActionSimulator keyboard;
  keyboard.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(4, 4));
  field->SetFocus();
  // Lets the pointer move and the focus change be processed before the key is sent, so that the
  // key reaches this field.
  wxYield();
  keyboard.Char(key);
}

TEST_F(SheetTest, EnterPressesOkAndEscapeCancels) {
  // Run in this order, each case meets the state the one before left. The value typed at 1.5 is
  // refused, 0.25 is taken, and 0.75 is dropped by Escape.
  const struct {
    const char* density;
    int key;
    bool refused;
  } cases[] = {{"1.5", WXK_RETURN, true}, {"0.25", WXK_RETURN, false}, {"0.75", WXK_ESCAPE, false}};
  // Lives outside the callback, which returns long before the message appears; a poll local to it
  // would be destroyed and stop at once.
  std::unique_ptr<Poll> wait;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.density);
    // Cleared per case, so the count after the sheet closes belongs to this case alone.
    main.messages.clear();
    whenSheetIsOpen([&](wxDialog& sheet) {
      auto* book = dynamic_cast<wxBookCtrlBase*>(sheet.FindWindow(kRender)->GetParent());
      book->SetSelection(3);
      auto* density = control<wxTextCtrl>(sheet, kEnvironment, 1034);
      density->SetValue(c.density);
      typeInto(density, c.key);
      if (!c.refused) return;
      // Refused: the sheet stays; Escape leaves it without taking anything.
      wait = std::make_unique<Poll>([&, density] {
        // The message is the sign that Enter has been handled and the value refused. Before that,
        // Escape would close the sheet without testing the refusal.
        if (main.messages.empty()) return false;
        EXPECT_NE(openSheet(), nullptr);
        typeInto(density, WXK_ESCAPE);
        return true;
      });
    });
    EXPECT_EQ(engine().CallProperties(), 0) << host.errorText();
    EXPECT_EQ(main.messages.size(), c.refused ? 1u : 0u);
  }
  // Only the Enter with a value in range took it.
  whenSheetIsOpen([&](wxDialog& sheet) {
    // 1.5 and 0.75 were both left by Escape, so the value from the middle case remains.
    EXPECT_EQ(control<wxTextCtrl>(sheet, kEnvironment, 1034)->GetValue(), "0.25");
    press(sheet, kCancel);
  });
  EXPECT_EQ(engine().CallProperties(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Set before the toolkit starts, so that it uses this plain application object. wxEntryCleanup
  // deletes it.
  wxApp::SetInstance(new wxApp);
  // Fails when there is no display to open. The exit code 2 keeps that apart from the 1 that
  // failed tests give.
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display for the toolkit\n");
    return 2;
  }
  // Initialises the application without starting a main loop. Calls queued by the tests are run by
  // the modal loop of the sheet they open.
  wxTheApp->CallOnInit();
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
