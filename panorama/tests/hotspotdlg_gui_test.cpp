// The hotspot dialog for real, under Xvfb: the test's own toolkit application with a
// frame as the program's main window, the module object on a bus over a ring scene, and
// the module's UI library loaded by the module's own loader. The commands open dialog
// 184; the test reads its controls, changes them as a user would (a real click on an
// arrow button), answers it, and checks the link, the profile and the bus.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/tests/scratch.h"
#include "panorama/commands.h"
#include "panorama/panomessages.h"
#include "panorama/panosettings.h"
#include "panorama/tests/dialogdriver.h"
#include "panorama/tests/linkscene.h"
#include "panorama/tests/sets_photos.h"
#include "panorama/tests/toolkitsession.h"
#include "panorama/ui/panoui.h"
#include "platform/ddraw/tests/framewindow.h"
#include "platform/notice.h"
#include "platform/profile.h"

// Runs the hotspot dialog through its whole path: a command number goes onto the bus, the module
// opens its modal dialog inside that delivery, and a timer armed beforehand works the controls
// from the dialog's own event loop. Control returns to the test only after the dialog is answered,
// so the checks after the command see the finished link, profile and messages. Every test
// therefore builds its driver first and sends the command second. The state they share is the
// module's link list, its edit mode and the recorder's deliveries, which are emptied before a
// command so that later lookups see its messages alone.
extern char** environ;

namespace {

using lvtest::FrameWindow;

// Waits for dialog 184, then runs the steps one per tick (50 ms apart), so the toolkit
// handles what each step did before the next; the last step answers the dialog.
class DialogDriver final : public wxTimer {
 public:
  using Step = std::function<void(wxDialog&)>;
  // The timer repeats and already runs when the constructor returns, so build the driver before
  // the command that opens the dialog: that command blocks until a step has answered it.
  explicit DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) { Start(50); }
  bool seen = false;

 private:
  // Runs on each tick, also inside the dialog's modal loop. A tick without a visible dialog counts
  // towards giving up; a tick with one runs exactly one step.
  void Notify() override {
    auto* dialog = wxDynamicCast(wxWindow::FindWindowById(184), wxDialog);
    if (!dialog || !dialog->IsShown()) {
      // The 101st tick without the dialog stops the timer, after about five seconds (101 x 50 ms).
      // If the dialog never came, seen stays false and the test reports that.
      if (++waited_ > 100) Stop();
      return;
    }
    seen = true;
    // The index moves on before the step's body runs, so a step that opens a further modal dialog
    // is not started a second time from within it.
    if (next_ < steps_.size()) steps_[next_++](*dialog);
    // Stops in the same tick as the last step, which answered the dialog, so no later tick looks
    // for it again.
    if (next_ >= steps_.size()) Stop();
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  int waited_ = 0;
};

// Gives null both when no child has the id and when the child is of another class, which lets the
// insert test check presence and kind in one go. The other callers use the result unchecked.
template <class Control>
Control* control(wxDialog& dialog, int id) {
  return dynamic_cast<Control*>(dialog.FindWindow(id));
}

// Hands the button's handler a click event directly and returns once it is processed; neither the
// mouse nor the focus is involved. The button must exist, since the found window is used
// unchecked.
void press(wxDialog& dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog.FindWindow(id));
  dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// A real click of the mouse on the control's centre.
void clickOn(wxWindow* window) {
  // The mouse tool counts from the screen's corner, hence the screen rectangle and not the
  // position within the dialog. A button at x 100, 20 wide, is clicked at x 110.
  const wxRect r = window->GetScreenRect();
  const std::string command = "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                              std::to_string(r.y + r.height / 2) + " click 1";
  // The tool has finished here, but the toolkit handles the click only when its loop runs again,
  // so read the effect in a later step. A failure here leaves this helper only; the calling step
  // carries on.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Pixels of the screen, 0xRRGGBB, at screen points: a screenshot read by PIL.
std::vector<uint32_t> screenPixels(const std::vector<wxPoint>& points) {
  const char* tmp = std::getenv("LV_TEST_TMP");
  // The process id in the name keeps test processes that run side by side from overwriting each
  // other's screenshot.
  const std::string shot = std::string(tmp ? tmp : "/tmp") + "/hotspot_preview_" + std::to_string(getpid()) + ".png";
  std::vector<uint32_t> out;
  // A failed screenshot gives an empty list, so callers look at the size before they use an
  // element.
  if (std::system(("import -window root " + shot).c_str()) != 0) return out;
  // Argument 1 is the picture and the coordinates follow in pairs: for "10 20 30 40" the slice
  // from 2 gives the x values 10 and 30, the slice from 3 the y values 20 and 40. Each pixel is
  // printed as one decimal number; red 220, green 30, blue 20 becomes 14425620, which is 0xDC1E14.
  std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
                        "print(' '.join('%d' % (r << 16 | g << 8 | b) for r, g, b in "
                        "(im.getpixel((int(x), int(y))) for x, y in zip(sys.argv[2::2], sys.argv[3::2]))))\" " + shot;
  for (const wxPoint& p : points) command += " " + std::to_string(p.x) + " " + std::to_string(p.y);
  // Numbers are read until the output ends, so a script that fails gives fewer values than there
  // were points.
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    unsigned long value = 0;
    while (std::fscanf(pipe, "%lu", &value) == 1) out.push_back(static_cast<uint32_t>(value));
    pclose(pipe);
  }
  std::remove(shot.c_str());
  return out;
}

// A null combo box gives an empty list, so a missing control shows up as a failed comparison and
// not as a crash.
std::vector<std::string> items(wxComboBox* combo) {
  std::vector<std::string> out;
  for (unsigned i = 0; combo && i < combo->GetCount(); ++i) out.push_back(combo->GetString(i).utf8_string());
  return out;
}

// Puts a main window on the screen, then the scene with its bus, then ties the two together
// through the window handle. TearDown undoes this in reverse.
class HotspotDialogOnScreen : public lvtest::LinksOnScene {
 protected:
  static void SetUpTestSuite() { lvtest::ToolkitSession::start(); }
  static void TearDownTestSuite() { lvtest::ToolkitSession::stop(); }
  void SetUp() override {
    // Skipping leaves SetUp at once, with no window and no scene made, yet the test framework
    // still calls TearDown, which therefore asks the same question first.
    if (!lvtest::ToolkitSession::started()) GTEST_SKIP() << "no display: the toolkit cannot start";
    main_ = std::make_unique<FrameWindow>(wxSize(400, 300), wxPoint(40, 30));
    settle();
    LinksOnScene::SetUp();
    makeRing(2);
    pano().toolbar = 1;
    qxrMain().windowHandle = static_cast<int32_t>(main_->handle());
    // URLs and targets confirmed by one test are kept in this section and would turn up in the
    // next test's lists; the insert test expects only the empty entry and the home page.
    lv::appProfile().removeSection("HotSpot");
    panoSettings().webHome = "https://home.example/";
  }
  void TearDown() override {
    if (!lvtest::ToolkitSession::started()) return;
    LinksOnScene::TearDown();
    // The handle is cleared before the frame is destroyed, so the module never holds the handle of
    // a window that is gone.
    qxrMain().windowHandle = 0;
    main_.reset();
    settle();
  }
  static void settle() { lvtest::ToolkitSession::settle(); }
  // A placed link under the cursor, for the edit commands.
  void placedDoor() {
    // The texts are set on the link first and updateLink then passes them on. The recorder is
    // emptied last, so the messages of this preparation are not taken for those of the command
    // under test.
    const int32_t door = link("Door", 20, 5, 12, 8);
    PanoLink& l = qxrMain().links[static_cast<size_t>(door)];
    l.url = "old.html";
    l.target = "_self";
    l.description = "Old text";
    updateLink(qxrMain(), door, 1);
    deliver();
    qxrMain().linkUnderCursor = door;
    recorder_.deliveries.clear();
  }
  // Sends a command number as the main window's buttons do on the bus. When the command opens a
  // dialog, this returns only after the dialog was answered.
  void button(int32_t id) {
    bus_.writePath(":MAIN.BUTTON");
    bus_.writeInt(id);
    deliver();
  }
  std::vector<std::string> written() const {
    std::vector<std::string> paths;
    for (const RecordedDelivery& d : recorder_.deliveries) paths.push_back(d.path);
    return paths;
  }
  bool wrote(const std::string& path) const {
    for (const RecordedDelivery& d : recorder_.deliveries)
      if (d.path == path) return true;
    return false;
  }

  std::unique_ptr<FrameWindow> main_;
};

TEST_F(HotspotDialogOnScreen, InsertOpensDialog184ThenAClickPlacesTheLink) {
  struct Expected {
    int id;
    const char* label;  // "" for controls without one
  };
  // The step only notes what is wrong and the test checks it after the dialog has closed. A fatal
  // check inside the step would return before the press on OK and leave the modal loop waiting.
  std::vector<std::string> missing, urls, targets;
  std::string caption, transparency;
  DialogDriver driver({[&](wxDialog& d) {
    caption = d.GetTitle().utf8_string();
    const Expected buttons[] = {{1, "OK"}, {2, "Cancel"}, {7, "Delete"}, {1175, "<"}, {1176, ">"}};
    for (const Expected& e : buttons) {
      auto* b = control<wxButton>(d, e.id);
      if (!b || b->GetLabel().utf8_string() != e.label) missing.push_back("button " + std::to_string(e.id));
    }
    const Expected radios[] = {{1201, "Image"}, {1200, "Solid"}, {1202, "Wire"}};
    for (const Expected& e : radios) {
      auto* r = control<wxRadioButton>(d, e.id);
      if (!r || r->GetLabel().utf8_string() != e.label) missing.push_back("radio " + std::to_string(e.id));
    }
    if (!control<wxCheckBox>(d, 1203)) missing.push_back("check 1203");
    if (!control<wxTextCtrl>(d, 1131)) missing.push_back("edit 1131");
    if (!d.FindWindow(1207)) missing.push_back("preview 1207");
    if (auto* t = control<wxTextCtrl>(d, 1023)) transparency = t->GetValue().utf8_string();
    urls = items(control<wxComboBox>(d, 1197));
    targets = items(control<wxComboBox>(d, 1198));
    if (!control<wxRadioButton>(d, 1201) || !control<wxRadioButton>(d, 1201)->GetValue()) missing.push_back("Image chosen");
    press(d, 1);
  }});
  button(33030);
  EXPECT_TRUE(driver.seen);
  EXPECT_EQ(caption, "Hotspot 1");
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(transparency, "0");
  EXPECT_EQ(urls, (std::vector<std::string>{"", "https://home.example/"}));
  EXPECT_EQ(targets, (std::vector<std::string>{"", " _self", " _blank", " _parent", " _top"}));
  ASSERT_EQ(qxrMain().linkCount(), 1);
  EXPECT_EQ(qxrMain().links[0].target, "") << "the first entry, the link's own, stays chosen";
  EXPECT_EQ(qxrMain().links[0].url, "");
  EXPECT_EQ(qxrMain().editMode, kModeCreateHotspot);
  std::vector<std::string> cursors;
  // The payload starts with a length byte, which is left out: for CUR_LINK it is an 8 followed by
  // the eight letters.
  for (const RecordedDelivery& d : recorder_.deliveries)
    if (d.path == "CONTROL.CURSOR") cursors.emplace_back(d.payload.begin() + 1, d.payload.end());
  EXPECT_EQ(cursors, std::vector<std::string>{"CUR_LINK"}) << "the link cursor for placing it";

  // From here on the recorder holds only what the placing click causes, so the undo step found
  // below cannot stem from the insert command.
  recorder_.deliveries.clear();
  qxrMain().mouseX = 320;
  bus_.writePath(":MAIN.MOUSE.DOWN");
  for (int v : {320, 240, 1}) bus_.writeInt(v);
  deliver();
  EXPECT_NE(qxrMain().links[0].sceneRow, 0) << "the click placed it";
  EXPECT_EQ(qxrMain().editMode, kModeMoveHotspot);
  bus_.writePath(":MAIN.MOUSE.UP");
  for (int v : {320, 240, 0}) bus_.writeInt(v);
  deliver();
  EXPECT_TRUE(wrote("TRACK.UNDO.SAVE.UNDO.DATA.LINK.Hotspot 1.DELETE")) << "undo removes the placed link";
}

// The new link exists while the dialog is open, so Cancel has to remove it again and return to the
// select mode, not to the placing mode that OK leads to.
TEST_F(HotspotDialogOnScreen, CancelAtInsertTakesTheNewLinkAway) {
  DialogDriver driver({[](wxDialog& d) { press(d, 2); }});
  button(33030);
  EXPECT_TRUE(driver.seen);
  EXPECT_EQ(qxrMain().linkCount(), 0);
  EXPECT_EQ(qxrMain().editMode, kModeSelectCamera);
}

TEST_F(HotspotDialogOnScreen, OkWritesTheTrimmedValuesTheHistoriesAndAnUndoStep) {
  placedDoor();
  std::string afterClick;
  DialogDriver driver({
      [](wxDialog& d) {
        // The blanks around the values are deliberate: the link and the histories must receive
        // them trimmed.
        control<wxComboBox>(d, 1197)->SetValue("  next.html  ");
        control<wxComboBox>(d, 1198)->SetValue("_top ");
        control<wxTextCtrl>(d, 1131)->SetValue(" The door ");
        control<wxCheckBox>(d, 1203)->SetValue(true);
        control<wxTextCtrl>(d, 1023)->SetValue("40");
        control<wxRadioButton>(d, 1202)->SetValue(true);
        // Only queues a real click. The empty step after it gives the toolkit a tick to handle it,
        // so the step that reads the box sees 41 and not the 40 typed above.
        clickOn(d.FindWindow(1176));
      },
      [](wxDialog&) {},
      [&](wxDialog& d) {
        afterClick = control<wxTextCtrl>(d, 1023)->GetValue().utf8_string();
        press(d, 1);
      },
  });
  button(33032);
  ASSERT_TRUE(driver.seen);
  EXPECT_EQ(afterClick, "41") << "a click on > steps once";
  const PanoLink& l = qxrMain().links[0];
  EXPECT_EQ(l.url, "next.html");
  EXPECT_EQ(l.target, "_top");
  EXPECT_EQ(l.description, "The door");
  EXPECT_EQ(l.transparency, 41);
  EXPECT_EQ(l.transparencyOn, 1);
  EXPECT_EQ(l.type, kLinkWire);
  lv::Profile& profile = lv::appProfile();
  // The histories run newest first: the confirmed value takes place 1 and the link's former value
  // place 2.
  EXPECT_EQ(profile.getProfileString("HotSpot", "URL1"), "next.html");
  EXPECT_EQ(profile.getProfileString("HotSpot", "URL2"), "old.html");
  EXPECT_EQ(profile.getProfileString("HotSpot", "Target1"), "_top");
  EXPECT_EQ(profile.getProfileString("HotSpot", "Target2"), "_self");
  EXPECT_TRUE(wrote("TRACK.UNDO.SAVE.UNDO.DATA.LINK.Door.URL")) << "undo brings the old values back";
  // Finding the path is not enough; the undo step must carry the old value. Its first byte is the
  // length, here 8, and the text is the 8 bytes after it.
  for (const RecordedDelivery& d : recorder_.deliveries)
    if (d.path == "TRACK.UNDO.SAVE.UNDO.DATA.LINK.Door.URL")
      EXPECT_EQ(std::string(d.payload.begin() + 1, d.payload.begin() + 1 + d.payload[0]), "old.html");
}

TEST_F(HotspotDialogOnScreen, CancelKeepsAndDeleteRemovesTheLink) {
  struct Row {
    int answer;
    int links;
    bool undoStep;
  } rows[] = {{2, 1, false}, {7, 0, true}};
  for (const Row& row : rows) {
    // Both rows share one scene, so the list is emptied to make the door link 0 again.
    qxrMain().links.clear();
    placedDoor();
    DialogDriver driver({[&](wxDialog& d) {
      control<wxComboBox>(d, 1197)->SetValue("changed.html");
      press(d, row.answer);
    }});
    button(33032);
    ASSERT_TRUE(driver.seen) << row.answer;
    EXPECT_EQ(qxrMain().linkCount(), row.links) << row.answer;
    if (row.links) EXPECT_EQ(qxrMain().links[0].url, "old.html");
    // The message is the redo half of the step, which would delete the link once more; Cancel must
    // not write one.
    EXPECT_EQ(wrote("TRACK.UNDO.SAVE.REDO.DATA.LINK.Door.DELETE"), row.undoStep) << row.answer;
    EXPECT_EQ(qxrMain().editMode, kModeSelectCamera);
  }
}

TEST_F(HotspotDialogOnScreen, ThePreviewShowsThePictureTheColourOrAFrameOfIt) {
  const char* bin = std::getenv("LV_BIN_DIR");
  ASSERT_TRUE(bin);
  // The link stores 0x002040C0: red C0 in the low byte, green 40, blue 20. On the screen, with red
  // on top, the same colour reads 0xC04020.
  constexpr uint32_t kColour = 0xC04020;  // the link keeps red in its low byte
  constexpr uint32_t kSpotCentre = 0xDC1E14;
  struct Row {
    const char* what;
    int32_t type;
    int switchTo;  // a type button clicked before looking, 0 none
    bool centreIsColour, frameIsColour;
    // Zero means that the centre's exact colour is not checked, only whether it is the link's
    // colour.
    uint32_t centre;
  } rows[] = {
      {"solid", kLinkSolid, 0, true, true, kColour},
      {"wire", kLinkWire, 0, false, true, 0},
      {"solid switched to wire", kLinkSolid, 1202, false, true, 0},
      {"the default picture", kLinkImage, 0, false, false, kSpotCentre},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qxrMain().links.clear();
    placedDoor();
    PanoLink& l = qxrMain().links[0];
    l.type = row.type;
    l.colour = 0x002040C0;
    l.imagePath = std::string(bin) + "/Hotspot/Spot12.tga";
    std::vector<uint32_t> seen;
    DialogDriver driver({
        [&](wxDialog& d) {
          if (!row.switchTo) return;
          // Setting a radio button from code sends no event, so the event a user's click would
          // cause is sent by hand; without it the dialog would not learn of the switch.
          control<wxRadioButton>(d, row.switchTo)->SetValue(true);
          wxCommandEvent click(wxEVT_RADIOBUTTON, row.switchTo);
          d.GetEventHandler()->ProcessEvent(click);
        },
        [](wxDialog&) {},
        [](wxDialog&) {},
        [&](wxDialog& d) {
          wxWindow* preview = d.FindWindow(1207);
          const wxSize size = preview->GetClientSize();
          const wxPoint origin = preview->ClientToScreen(wxPoint(0, 0));
          // Three points at half height: the centre, 2 pixels in from the left edge, where a frame
          // shows, and 4 pixels in, already past it.
          seen = screenPixels({origin + wxPoint(size.x / 2, size.y / 2), origin + wxPoint(2, size.y / 2),
                               origin + wxPoint(4, size.y / 2)});
          press(d, 2);
        },
    });
    button(33032);
    ASSERT_TRUE(driver.seen);
    ASSERT_EQ(seen.size(), 3u);
    if (row.centre) EXPECT_EQ(seen[0], row.centre) << std::hex << seen[0];
    EXPECT_EQ(seen[0] == kColour, row.centreIsColour) << std::hex << seen[0];
    EXPECT_EQ(seen[1] == kColour, row.frameIsColour) << "2 pixels inside: " << std::hex << seen[1];
    if (row.type == kLinkWire || row.switchTo == 1202) EXPECT_NE(seen[2], kColour) << "the frame is one pixel wide";
  }
}

// A click on the preview of an IMAGE link opens the image dialog on the link's picture,
// its hint naming the link and its URL; the picture chosen there is the preview's and,
// after OK, the link's and its material's; Cancel there keeps the old one.
TEST_F(HotspotDialogOnScreen, ThePreviewOfAnImageLinkChoosesThePictureInTheImageDialog) {
  const char* bin = std::getenv("LV_BIN_DIR");
  ASSERT_TRUE(bin);
  const std::string spot = std::string(bin) + "/Hotspot/Spot12.tga";
  const std::string grey = scratchFolder("hotspot_picture").string() + "/grey.jpg";
  writePhoto(grey, 48, 32, 200);
  constexpr uint32_t kSpotCentre = 0xDC1E14;
  struct Row {
    const char* what;
    int answer;  // of the image dialog
    std::string picture;
  } rows[] = {{"OK on another picture", 1, grey}, {"Cancel", 2, spot}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    qxrMain().links.clear();
    placedDoor();
    PanoLink& door = qxrMain().links[0];
    door.type = kLinkImage;
    door.imagePath = spot;
    std::string caption, hint, startName;
    // A second driver for the image dialog, running before the first dialog opens. Its timer has
    // to tick while the hotspot dialog's own step is still busy with the click that opened the
    // image dialog.
    lvtest::ModalDialogDriver images(110, {[&](wxDialog& d) {
      caption = d.GetTitle().utf8_string();
      hint = d.FindWindow(1195)->GetLabel().utf8_string();
      // The name box is looked up by its class among the children of control 1120, as it is not
      // reached by an id of its own here.
      for (wxWindow* child : d.FindWindow(1120)->GetChildren())
        if (auto* box = dynamic_cast<wxTextCtrl*>(child)) {
          startName = box->GetValue().utf8_string();
          if (row.answer == 1) box->ChangeValue(grey);
        }
      press(d, row.answer);
    }});
    // Stays 0 if the screenshot fails, which matches neither the grey nor the spot's centre, so
    // that row fails.
    uint32_t centre = 0;
    DialogDriver driver({
        [](wxDialog& d) {
          wxWindow* preview = d.FindWindow(1207);
          wxMouseEvent up(wxEVT_LEFT_UP);
          up.SetEventObject(preview);
          preview->GetEventHandler()->ProcessEvent(up);
        },
        [](wxDialog&) {},
        [&](wxDialog& d) {
          wxWindow* preview = d.FindWindow(1207);
          const wxSize size = preview->GetClientSize();
          const std::vector<uint32_t> seen =
              screenPixels({preview->ClientToScreen(wxPoint(0, 0)) + wxPoint(size.x / 2, size.y / 2)});
          if (!seen.empty()) centre = seen[0];
          press(d, 1);
        },
    });
    button(33032);
    ASSERT_TRUE(driver.seen);
    ASSERT_TRUE(images.seen) << "the click opened dialog 110";
    EXPECT_EQ(caption, "Open");
    EXPECT_EQ(hint, "Door Image Selection\nold.html");
    EXPECT_EQ(startName, "Spot12.tga") << "it starts at the link's picture";
    EXPECT_EQ(qxrMain().links[0].imagePath, row.picture);
    if (row.answer == 1) {
      // Takes red, green and blue in turn, 0xC8 being 200. The few levels of tolerance are for the
      // JPEG file, whose compression does not keep values exactly.
      for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>(centre >> shift & 0xFF), 200, 6) << std::hex << centre;
    } else {
      EXPECT_EQ(centre, kSpotCentre) << std::hex << centre;
    }
    // Each matching message overwrites the one before, so the last picture sent to a material
    // counts. Empty payloads are passed over because the length byte is read from them.
    std::string mapped;
    for (const RecordedDelivery& d : recorder_.deliveries)
      if (d.path.size() > 4 && d.path.compare(d.path.size() - 4, 4, ".MAP") == 0 && !d.payload.empty())
        mapped.assign(d.payload.begin() + 1, d.payload.begin() + 1 + d.payload[0]);
    EXPECT_EQ(mapped, row.picture) << "the material maps the link's picture";
  }
}

TEST_F(HotspotDialogOnScreen, TheModulesMessagesBecomeMessageBoxes) {
  // A watcher of our own answers the box once it is on the screen.
  const char* script = "timeout 10 xdotool search --sync --name '^Hotspot test box$' && sleep 0.3 && xdotool key Return";
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
  pid_t watcher = 0;
  // The watcher must run before the box is shown, since showMessage returns only once the box is
  // answered. It gets this process's environment and so the same display.
  ASSERT_EQ(posix_spawnp(&watcher, "sh", nullptr, nullptr, argv, environ), 0);
  const int answer = showMessage(lv::MB_OKCANCEL | lv::MB_DEFBUTTON2, "Hotspot test box", "Shown by the %s", "module");
  int status = -1;
  // Collects the child and its exit code. The commands are chained with &&, so 0 means that the
  // box was found within 10 seconds and the key was sent.
  ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the box was on the screen";
  EXPECT_EQ(answer, lv::IDCANCEL) << "Return takes the default button, the second";
}

TEST_F(HotspotDialogOnScreen, TheLibraryIsLoadedOnceTheToolkitRuns) {
  EXPECT_TRUE(panoui::ready());
  bool loaded = false;
  // Linux lists the files mapped into the process here, one mapping per line; a hit on any line is
  // kept. If the list cannot be opened, loaded stays false and the test fails.
  if (std::FILE* maps = std::fopen("/proc/self/maps", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, maps)) loaded |= std::string(line).find("/lvpanoui.so") != std::string::npos;
    std::fclose(maps);
  }
  EXPECT_TRUE(loaded);
}

}  // namespace
