// The "Options" sheet for real, under Xvfb: opened modeless by the module's command from
// the UI library, its pages filled from the settings, an arrow held with the real mouse,
// and OK storing both pages into the profile before the sheet goes when the toolkit is
// idle.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>

#include "platform/hyperlink/hyperlink.h"
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <cstdlib>
#include <string>

#include "panorama/commands.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qtnotice_show.h"
#include "panorama/qxrmain.h"
#include "panorama/tests/dialogdriver.h"
#include "panorama/tests/toolkitsession.h"
#include "panorama/ui/panoui.h"
#include "platform/profile.h"

namespace {

wxTopLevelWindow* optionsSheet() {
  for (wxWindow* w : wxTopLevelWindows)
    if (w->GetLabel() == "Options" && w->IsShown()) return static_cast<wxTopLevelWindow*>(w);
  return nullptr;
}

wxWindow* onPage(wxTopLevelWindow* sheet, int pageId, int id) {
  wxWindow* page = sheet->FindWindow(pageId);
  return page ? page->FindWindow(id) : nullptr;
}

std::string textOf(wxWindow* w) {
  auto* edit = wxDynamicCast(w, wxTextCtrl);
  return edit ? edit->GetValue().utf8_string() : "?";
}

void press(wxWindow* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

void xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

class OptionsOnScreen : public lvtest::UiLibraryTest {
 protected:
  void SetUp() override {
    UiLibraryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    lv::appProfile().removeSection("Settings");
    lv::appProfile().removeSection("Advanced");
    panoSettings() = PanoSettings();
  }
  void TearDown() override {
    if (lvtest::ToolkitSession::started()) closeOptionsSheet(qxrMain(), true);
  }
};

TEST_F(OptionsOnScreen, PagesShowTheSettingsAndOkStoresThem) {
  ASSERT_EQ(OnOptions(qxrMain()), 0);
  lvtest::ToolkitSession::settle();
  wxTopLevelWindow* sheet = optionsSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(pano().rerender, 1);
  // "Save Panel" is on by default: the panel's size, not editable.
  EXPECT_EQ(textOf(onPage(sheet, 160, 1023)), "380");
  EXPECT_EQ(textOf(onPage(sheet, 160, 1024)), "210");
  EXPECT_FALSE(onPage(sheet, 160, 1023)->IsEnabled());
  auto* panel = wxDynamicCast(onPage(sheet, 160, 1140), wxCheckBox);
  panel->SetValue(false);
  wxCommandEvent toggled(wxEVT_CHECKBOX, 1140);
  toggled.SetEventObject(panel);
  panel->GetEventHandler()->ProcessEvent(toggled);
  EXPECT_EQ(textOf(onPage(sheet, 160, 1023)), "400");
  EXPECT_TRUE(onPage(sheet, 160, 1023)->IsEnabled());
  // Holding ">" of the width for half a second steps it several times.
  lvtest::ToolkitSession::settle();
  const wxRect r = onPage(sheet, 160, 1176)->GetScreenRect();
  xdotool("mousemove --sync " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2));
  xdotool("mousedown 1");
  for (int i = 0; i < 50; ++i) {
    wxTheApp->Yield(true);
    wxMilliSleep(10);
  }
  xdotool("mouseup 1");
  lvtest::ToolkitSession::settle();
  const int width = std::atoi(textOf(onPage(sheet, 160, 1023)).c_str());
  EXPECT_GT(width, 403);
  EXPECT_LT(width, 420);
  wxDynamicCast(onPage(sheet, 188, 1023), wxTextCtrl)->ChangeValue("90");
  wxDynamicCast(sheet->FindWindow(12320), wxNotebook)->SetSelection(1);
  pano().rerender = 0;
  press(sheet->FindWindow(1));
  lvtest::ToolkitSession::settle();
  EXPECT_EQ(qxrMain().optionsSheet, nullptr);
  EXPECT_EQ(optionsSheet(), nullptr);
  EXPECT_EQ(pano().rerender, 1);
  lv::Profile& p = lv::appProfile();
  EXPECT_EQ(p.getProfileInt("Settings", "SavePanel", -1), 0);
  EXPECT_EQ(p.getProfileInt("Settings", "OutputWidth", -1), width);
  EXPECT_EQ(p.getProfileInt("Advanced", "InitialPosX", -1), 90);
  EXPECT_EQ(p.getProfileInt("Settings", "ActivePage", -1), 1);
  // The next opening starts on the page OK remembered.
  ASSERT_EQ(OnOptions(qxrMain()), 0);
  lvtest::ToolkitSession::settle();
  EXPECT_EQ(wxDynamicCast(optionsSheet()->FindWindow(12320), wxNotebook)->GetSelection(), 1);
}

TEST_F(OptionsOnScreen, CancelDropsTheValuesAndANewOpeningReplacesTheSheet) {
  ASSERT_EQ(OnOptions(qxrMain()), 0);
  lvtest::ToolkitSession::settle();
  wxTopLevelWindow* first = optionsSheet();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(OnOptions(qxrMain()), 0);
  lvtest::ToolkitSession::settle();
  int shown = 0;
  for (wxWindow* w : wxTopLevelWindows) shown += w->GetLabel() == "Options" && w->IsShown();
  EXPECT_EQ(shown, 1);
  wxTopLevelWindow* sheet = optionsSheet();
  wxDynamicCast(onPage(sheet, 160, 1027), wxTextCtrl)->ChangeValue("33");
  press(sheet->FindWindow(2));
  lvtest::ToolkitSession::settle();
  EXPECT_EQ(optionsSheet(), nullptr);
  EXPECT_EQ(lv::appProfile().getProfileInt("Settings", "JpegQuality", -1), -1);
  EXPECT_EQ(panoSettings().jpegQuality, 75);
}

TEST_F(OptionsOnScreen, TheQuickTimeNoticeLinksToTheDownloadPage) {
  std::string url, texts;
  bool linkLooks = false;
  lvtest::ModalDialogDriver driver(187, {[&](wxDialog& d) {
                                      // The program's own link control, not the toolkit's: bold,
                                      // underlined, in 0xC44000 (blue C4, green 40, red 0).
                                      wxWindow* w = d.FindWindow("33004");
                                      if (w && !wxDynamicCast(w, wxHyperlinkCtrl)) {
                                        url = static_cast<CHyperLink*>(w)->url();
                                        const wxFont font = w->GetFont();
                                        linkLooks = font.GetWeight() == wxFONTWEIGHT_BOLD && font.GetUnderlined() &&
                                                    w->GetForegroundColour() == wxColour(0x00, 0x40, 0xC4);
                                      }
                                      for (wxWindow* w : d.GetChildren()) texts += w->GetLabel().utf8_string() + "|";
                                      press(d.FindWindow(1));
                                    }});
  EXPECT_EQ(showQuickTimeNotice(), 1);
  EXPECT_TRUE(driver.seen);
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_TRUE(linkLooks);
  EXPECT_NE(texts.find("QuickTime is not installed.  Visit the QuickTime download page"), std::string::npos) << texts;
  EXPECT_NE(texts.find(" at Apple Computer, Inc.  to download and install QuickTime."), std::string::npos);
}

}  // namespace
