// The shared controls on the toolkit, under Xvfb: a history combo filled from and saved
// to the profile, and a spin edit stepped by a real click on each of its buttons and
// refusing text that is no number.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>

#include "panorama/tests/toolkitsession.h"
#include "panorama/ui/controls.h"
#include "platform/profile.h"

namespace {

using namespace panoui;

class ControlsOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lvtest::ToolkitSession::start(); }
  static void TearDownTestSuite() { lvtest::ToolkitSession::stop(); }
  void SetUp() override {
    if (!lvtest::ToolkitSession::started()) GTEST_SKIP() << "no display: the toolkit cannot start";
    dialog_ = new wxDialog(nullptr, 188, "Controls", wxPoint(50, 50));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    combo_ = new CHistoryCombo(dialog_, 1130);
    row->Add(combo_, 0, wxALL, 4);
    row->Add(new wxTextCtrl(dialog_, 1024, ""), 0, wxALL, 4);
    row->Add(new CRepeatButton(dialog_, 1177, -1.0f), 0, wxALL, 4);
    row->Add(new CRepeatButton(dialog_, 1178, +1.0f), 0, wxALL, 4);
    dialog_->SetSizerAndFit(row);
    dialog_->Show();
    lvtest::ToolkitSession::settle();
  }
  void TearDown() override {
    if (!lvtest::ToolkitSession::started()) return;
    dialog_->Destroy();
    lvtest::ToolkitSession::settle();
  }
  // A real click of the mouse on the window's centre.
  static void click(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    const std::string command = "xdotool mousemove " + std::to_string(r.x + r.width / 2) + " " +
                                std::to_string(r.y + r.height / 2) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    lvtest::ToolkitSession::settle();
  }

  wxDialog* dialog_ = nullptr;
  CHistoryCombo* combo_ = nullptr;
};

// A repeat button says where it steps once: its "<" or ">", no arrow picture beside it.
TEST_F(ControlsOnScreen, ARepeatButtonShowsItsSignAlone) {
  for (int id : {1177, 1178}) {
    auto* button = dynamic_cast<wxButton*>(dialog_->FindWindow(id));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), id == 1177 ? "<" : ">");
    EXPECT_FALSE(button->GetBitmap().IsOk()) << id;
  }
}

TEST_F(ControlsOnScreen, TheHistoryComboListsAndWritesBackItsHistory) {
  lv::Profile& profile = lv::appProfile();
  profile.removeSection("ComboTest");
  profile.setString("ComboTest", "LoadingText 1", "Earlier");
  std::string setting = "Current";
  combo_->Fill("ComboTest", "LoadingText ", &setting, "Loading...");
  EXPECT_EQ(comboTexts(*combo_), (std::vector<std::string>{"Loading...", "Current", "Earlier"}));
  EXPECT_EQ(combo_->GetValue().utf8_string(), "Current");
  combo_->SetValue("Typed");
  combo_->Save();
  EXPECT_EQ(setting, "Typed");
  EXPECT_EQ(profile.getProfileString("ComboTest", "LoadingText 1"), "Current");
  EXPECT_EQ(profile.getProfileString("ComboTest", "LoadingText 2"), "Earlier");
}

struct EditPage final : ControlPage {
  explicit EditPage(CSpinEdit& spin) : spin_(spin) {}
  void readControls() override { spin_.exchange(true); }
  void writeControls() override { spin_.exchange(false); }
  CSpinEdit& spin_;
};

TEST_F(ControlsOnScreen, TheSpinEditStepsByClicksOnItsButtonsWithinItsRange) {
  CSpinEdit spin;
  spin.Set(9, 1024, 1177, 1178, 0, 10);
  EditPage page(spin);
  ASSERT_TRUE(spin.bind(dialog_, &page));
  spin.exchange(false);
  auto* edit = static_cast<wxTextCtrl*>(dialog_->FindWindow(1024));
  EXPECT_EQ(edit->GetValue().utf8_string(), "9");
  click(dialog_->FindWindow(1178));
  EXPECT_EQ(edit->GetValue().utf8_string(), "10");
  click(dialog_->FindWindow(1178));
  EXPECT_EQ(edit->GetValue().utf8_string(), "10") << "the maximum holds";
  edit->ChangeValue("4.5");
  click(dialog_->FindWindow(1177));
  EXPECT_EQ(edit->GetValue().utf8_string(), "3.5") << "the typed value is read before the step";
  EXPECT_FLOAT_EQ(spin.spin.kept, 9.0f);
}

}  // namespace
