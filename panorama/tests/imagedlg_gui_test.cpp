// The image dialog for real, under Xvfb: the test's own toolkit application and the
// module's UI library loaded by the module's loader. The test waits for dialog 110,
// reads its controls, answers it as a user would and checks what the caller gets.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/generic/filectrlg.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/tests/scratch.h"
#include "panorama/imagedlg_choose.h"
#include "panorama/imagedlg_filter.h"
#include "panorama/imagedlg_session.h"
#include "panorama/imagedlg_show.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/tests/dialogdriver.h"
#include "panorama/tests/sets_photos.h"
#include "panorama/tests/toolkitsession.h"
#include "panorama/ui/panoui.h"
#include "platform/notice.h"
#include "platform/profile.h"

namespace {

// Dialog 110, driven step by step.
class DialogDriver final {
 public:
  // The steps run in order, one for each state of the dialog: a step ends by pressing a button,
  // and the next finds what that press left. Their lambdas write into the test's locals by
  // reference, so a driver is declared after those locals and goes away before them.
  explicit DialogDriver(std::vector<lvtest::ModalDialogDriver::Step> steps) : driver_(110, std::move(steps)) {}
  bool seen() const { return driver_.seen; }

 private:
  lvtest::ModalDialogDriver driver_;
};

// Sends the button's event straight to its handler, without mouse or focus. ProcessEvent is
// synchronous, so the dialog has handled the press when this returns. The id must belong to an
// existing child, since the result of FindWindow is used unchecked.
void press(wxDialog& dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog.FindWindow(id));
  dialog.FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// Finds the name box by its type, as the first text control directly under the file control 1120.
// Callers use the result unchecked, so a missing box ends the test with a crash and not with a
// failed expectation.
wxTextCtrl* fileBox(wxDialog& dialog) {
  for (wxWindow* child : dialog.FindWindow(1120)->GetChildren())
    if (auto* box = dynamic_cast<wxTextCtrl*>(child)) return box;
  return nullptr;
}

std::string label(wxDialog& dialog, int id) { return dialog.FindWindow(id)->GetLabel().utf8_string(); }

// Gives each test a folder for its photos and a profile without remembered dialog values, so that
// a value read back afterwards was written during that test.
class ImageDialogOnScreen : public lvtest::UiLibraryTest {
 protected:
  void SetUp() override {
    UiLibraryTest::SetUp();
    // A skip or a fatal failure in the base only returns from the base's SetUp; without this check
    // the code below would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    // The closing separator lets tests append file names directly.
    dir_ = scratchFolder("imagedlg_gui").string() + "/";
    lv::appProfile().removeSection("Dialog");
    lv::appProfile().removeSection("Settings");
  }
  std::string dir_;
};

TEST_F(ImageDialogOnScreen, OneFileOfASequenceOffersTheSetAndTheSecondOkTakesIt) {
  for (int n = 12; n <= 20; ++n) {
    char name[32], time[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
    // Five seconds a shot gives 0 to 40 for the nine files, so the seconds field stays below 60
    // and the gaps stay far below the two minutes that end a series.
    std::snprintf(time, sizeof time, "2024:06:30 14:00:%02d", (n - 12) * 5);
    shootPhoto(dir_ + name, time);
  }
  ImageDialogSession session(true);
  ImageDialogRequest request;
  request.multiSelect = 1;
  request.filter = kDefaultImageFilter;  // as the program passes it
  // The name goes in without its extension while preselect carries the full path, so the first
  // information text already describes the photo.
  request.fileName = dir_ + "IMG_0012";
  request.preselect = {dir_ + "IMG_0012.JPG"};
  request.logic = &session;
  std::string caption, firstInfo, offered, hint;
  // The texts are read before the press, because they are to show the dialog as it opened; the
  // first OK then only replaces the name in the box.
  DialogDriver driver({[&](wxDialog& d) {
                         caption = d.GetTitle().utf8_string();
                         firstInfo = label(d, 1188);
                         hint = label(d, 1195);
                         press(d, 1);
                       },
                       [&](wxDialog& d) {
                         // Read before the second OK, while the box still holds the offer: first
                         // file 0012, nine files up to 0020, hence "IMG_0012#9.JPG".
                         offered = fileBox(d)->GetValue().utf8_string();
                         press(d, 1);
                       }});
  EXPECT_EQ(showImageDialog(request, 0), 1);
  EXPECT_TRUE(driver.seen());
  EXPECT_EQ(caption, "Open");
  EXPECT_EQ(firstInfo, "48x32x24");
  EXPECT_EQ(hint, "For  multiple images selection\nuse Shift or Ctrl button.  ");
  EXPECT_EQ(offered, "IMG_0012#9.JPG");
  // The session holds the nine single files, while the caller's list gets one entry, the set name
  // with its folder.
  EXPECT_EQ(session.count(), 9);
  ASSERT_EQ(request.chosen.size(), 1u);
  EXPECT_EQ(request.chosen[0], dir_ + "IMG_0012#9.JPG");
  // The frame is remembered for the next time.
  EXPECT_GT(lv::appProfile().getProfileInt("Dialog", "Bottom", 0), 0);
  // The default of -1 tells a missing entry from a stored one.
  EXPECT_EQ(lv::appProfile().getProfileInt("Settings", "DlgViewImage", -1), 2);
}

TEST_F(ImageDialogOnScreen, TheSliderGlidesToTheNearestImage) {
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) writePhoto(dir_ + f, 40, 30);
  ImageDialogSession session(true);
  ImageDialogRequest request;
  request.multiSelect = 1;
  request.filter = kDefaultImageFilter;
  request.fileName = dir_;
  request.preselect = {dir_ + "a.jpg", dir_ + "b.jpg", dir_ + "c.jpg"};
  request.logic = &session;
  std::string info, moving;
  int rested = -1, maximum = -1;
  DialogDriver driver({[&](wxDialog& d) {
                         info = label(d, 1188);
                         auto* slider = wxDynamicCast(d.FindWindow(1001), wxSlider);
                         // Each image takes 64 units and the last one starts at the end of the
                         // range, so three images give (3 - 1) * 64 = 128.
                         maximum = slider->GetMax();
                         // Position 114 lies 50 units past the second image and 14 before the
                         // third. While moving, the text names the image whose range holds the
                         // position, 2/3; on release the third is near enough, so the slider goes
                         // to 128.
                         slider->SetValue(64 + 50);
                         // Setting the value is no user action, so the move and the release are
                         // sent by hand, in the order a drag gives them.
                         wxCommandEvent moved(wxEVT_SLIDER, 1001);
                         slider->GetEventHandler()->ProcessEvent(moved);
                         moving = label(d, 1188);
                         wxScrollEvent release(wxEVT_SCROLL_THUMBRELEASE, 1001, 64 + 50);
                         slider->GetEventHandler()->ProcessEvent(release);
                         // Read right after the release, so the glide has to be finished when the
                         // handler returns.
                         rested = slider->GetValue();
                       },
                       [&](wxDialog& d) { press(d, 2); }});
  EXPECT_EQ(showImageDialog(request, 0), 2);
  EXPECT_EQ(info, "40x30x24 Images: 3");
  EXPECT_EQ(maximum, 128);
  EXPECT_EQ(moving, "40x30x24 Image 2/3");
  EXPECT_EQ(rested, 128);
  // Cancel returns 2 and leaves the caller's list empty, although three images were selected.
  EXPECT_TRUE(request.chosen.empty());
}

TEST_F(ImageDialogOnScreen, ThePromptSavesUnderTheChosenNameAndRemembersIt) {
  panoSettings().saveFormat = 0;
  std::string file = dir_ + "ring/IMG_0001#8.JPG";
  std::string caption, hint;
  DialogDriver driver({[&](wxDialog& d) {
                         caption = d.GetTitle().utf8_string();
                         hint = label(d, 1195);
                         wxTextCtrl* box = fileBox(d);
                         // For an absolute folder this is just dir_ + "out". The name has no
                         // extension on purpose: the ".qxr" expected below has to come from the
                         // dialog.
                         box->ChangeValue("/" + (dir_ + "out").substr(1));
                         press(d, 1);
                       }});
  pano().batch = 0;
  EXPECT_EQ(promptFileName(qxrMain(), file, "", ".qxr", 0), 1);
  EXPECT_EQ(caption, "Save");
  EXPECT_EQ(hint, "Panorama Files");
  EXPECT_EQ(file, dir_ + "out.qxr");
  EXPECT_EQ(lv::appProfile().getProfileString("Settings", "Path.qxr", ""), dir_ + "out.qxr");
  EXPECT_EQ(lv::appProfile().getProfileInt("Settings", "DlgViewMode", -1), 2);
}

// The prompt starts on the filter entry of the page format, so that OK keeps the format
// that the Options chose (its extension decides what the save writes).
TEST_F(ImageDialogOnScreen, ThePromptStartsOnTheEntryOfTheSaveFormat) {
  // The entries count from zero. Formats 2 and 3 share the JPEG entry, so four formats cover three
  // entries.
  const struct {
    int32_t format;
    int entry;
    const char* extension;
  } rows[] = {{0, 0, ".qxr"}, {1, 1, ".mov"}, {2, 2, ".jpg"}, {3, 2, ".jpg"}};
  for (const auto& row : rows) {
    panoSettings().saveFormat = row.format;
    std::string file = dir_ + "pair/p1#2.jpg";
    int entry = -1;
    DialogDriver driver({[&](wxDialog& d) {
      for (wxWindow* child : d.FindWindow(1120)->GetChildren())
        if (auto* choice = dynamic_cast<wxChoice*>(child); choice && choice->GetCount() == 3) entry = choice->GetSelection();
      fileBox(d)->ChangeValue(dir_ + "web");
      press(d, 1);
    }});
    pano().batch = 0;
    EXPECT_EQ(promptFileName(qxrMain(), file, "", ".qxr", 0), 1) << row.format;
    EXPECT_EQ(entry, row.entry) << row.format;
    EXPECT_EQ(file, dir_ + "web" + row.extension) << row.format;
  }
}

// The list control inside the file control.
wxFileListCtrl* fileList(wxDialog& dialog) {
  // The cast gives null unless the file control is the generic one, so these tests depend on that
  // implementation.
  return wxDynamicCast(dialog.FindWindow(1120), wxGenericFileCtrl)->GetFileList();
}

// A folder in the file box is a place to go, as in any file dialog: OK goes there and
// the dialog stays; saving never writes a hidden ".qxr" into it.
TEST_F(ImageDialogOnScreen, OkOnAFolderGoesThereAndSavesNothing) {
  std::filesystem::create_directories(dir_ + "sub");
  panoSettings().saveFormat = 0;
  std::string file = dir_ + "ring/IMG_0001#8.JPG";
  // The "?" cannot be mistaken for an emptied box: it stays only if the second step never ran.
  std::string box = "?", shown;
  DialogDriver driver({[&](wxDialog& d) {
                         fileBox(d)->ChangeValue(dir_ + "sub/");
                         press(d, 1);
                       },
                       [&](wxDialog& d) {
                         box = fileBox(d)->GetValue().utf8_string();
                         shown = fileList(d)->GetDir().utf8_string();
                         // A bare name is taken relative to the folder now shown, which is how the
                         // result becomes sub/room.qxr. The cancelling step after this one only
                         // closes the dialog if OK did not, so a failure cannot leave it open.
                         fileBox(d)->ChangeValue("room");
                         press(d, 1);
                       },
                       [&](wxDialog& d) { press(d, 2); }});
  pano().batch = 0;
  EXPECT_EQ(promptFileName(qxrMain(), file, "", ".qxr", 0), 1);
  EXPECT_EQ(box, "");
  std::error_code error;
  // Compares the folders themselves, so a different spelling or a closing separator does not
  // matter. With the error argument a path that does not exist gives false instead of an
  // exception.
  EXPECT_TRUE(std::filesystem::equivalent(shown, dir_ + "sub", error)) << shown;
  EXPECT_EQ(file, dir_ + "sub/room.qxr");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "sub/.qxr"));
}

// With multiple selection a folder reached through the box offers its set, or nothing
// for an empty folder; files selected in the list beside ".." (the control empties the
// box then) are what OK takes.
TEST_F(ImageDialogOnScreen, AFolderTypedOffersItsSetAndSelectedFilesAreTaken) {
  std::filesystem::create_directories(dir_ + "mixed");
  std::filesystem::create_directories(dir_ + "empty");
  // Three spellings of the extension, which still have to count as one run; the set name takes the
  // first file's spelling.
  for (const char* f : {"IMG_0001.jpg", "IMG_0002.JPG", "IMG_0003.Jpg"}) writePhoto(dir_ + "mixed/" + f, 48, 32);
  writePhoto(dir_ + "alone.jpg", 40, 30);
  ImageDialogSession session(true);
  ImageDialogRequest request;
  request.multiSelect = 1;
  request.filter = kDefaultImageFilter;
  request.fileName = dir_;
  request.logic = &session;
  std::string setBox = "?", setInfo, emptyBox = "?", emptyInfo = "?";
  DialogDriver driver({[&](wxDialog& d) {
                         fileBox(d)->ChangeValue(dir_ + "mixed/");
                         press(d, 1);
                       },
                       [&](wxDialog& d) {
                         setBox = fileBox(d)->GetValue().utf8_string();
                         setInfo = label(d, 1188);
                         // Typed without a separator this time, to show that a folder is
                         // recognised either way.
                         fileBox(d)->ChangeValue(dir_ + "empty");
                         press(d, 1);
                       },
                       [&](wxDialog& d) {
                         emptyBox = fileBox(d)->GetValue().utf8_string();
                         emptyInfo = label(d, 1188);
                         fileBox(d)->ChangeValue(dir_);
                         press(d, 1);
                       },
                       [&](wxDialog& d) {
                         wxFileListCtrl* list = fileList(d);
                         // Item 0 is the ".." row. It is selected together with a real file to
                         // show that only the file reaches the result.
                         list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                         list->SetItemState(list->FindItem(-1, "alone.jpg"), wxLIST_STATE_SELECTED,
                                            wxLIST_STATE_SELECTED);
                         fileBox(d)->ChangeValue("");
                         press(d, 1);
                       },
                       [&](wxDialog& d) { press(d, 2); }});
  EXPECT_EQ(showImageDialog(request, 0), 1);
  EXPECT_EQ(setBox, "IMG_0001#3.jpg");
  EXPECT_EQ(setInfo, "48x32x24 Images: 3");
  EXPECT_EQ(emptyBox, "");
  EXPECT_EQ(emptyInfo, "");
  EXPECT_EQ(request.chosen, std::vector<std::string>{dir_ + "alone.jpg"});
  EXPECT_EQ(session.count(), 1);
}

// A global, because the notice handler is a plain function and cannot capture a test's locals.
std::string g_projectCaption;
// Answers OK at once, so no message box waits for a user; only the caption is kept.
int recordProjectCaption(const std::string&, const std::string& caption, uint32_t) {
  g_projectCaption = caption;
  return lv::IDOK;
}

// A project whose images cannot be found is bad input: its box is captioned as the other
// boxes of input that cannot be loaded.
TEST_F(ImageDialogOnScreen, AProjectWithoutItsImagesIsRefusedInAnErrorBox) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // dialog opens the file.
  std::ofstream(dir_ + "lost.qxp") << "no project in here";
  std::string file = dir_ + "lost.qxp";
  DialogDriver driver({[&](wxDialog& d) {
    fileBox(d)->ChangeValue(dir_ + "lost.qxp");
    press(d, 1);
  }});
  pano().batch = 0;
  // Cleared first, so the caption checked below can only come from this prompt.
  g_projectCaption.clear();
  lv::setNoticeHandler(&recordProjectCaption);
  promptFileName(qxrMain(), file, "", ".qxp", 1);
  // The handler is process-wide and is taken out again, so that later tests do not have their
  // notices answered here.
  lv::setNoticeHandler(nullptr);
  EXPECT_TRUE(driver.seen());
  EXPECT_EQ(g_projectCaption, "ERROR");
}

}  // namespace
