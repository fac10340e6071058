#pragma once
// Drives a modal dialog of the module from a test: waits for the dialog with the given
// id to show, then runs the steps one per tick (50 ms apart), so the toolkit handles
// what each step did before the next; the last step answers the dialog.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <vector>

#include "panorama/tests/toolkitsession.h"
#include "panorama/ui/panoui.h"

namespace lvtest {

class ModalDialogDriver final : public wxTimer {
 public:
  using Step = std::function<void(wxDialog&)>;
  ModalDialogDriver(int dialogId, std::vector<Step> steps) : id_(dialogId), steps_(std::move(steps)) { Start(50); }
  bool seen = false;

 private:
  void Notify() override {
    auto* dialog = wxDynamicCast(wxWindow::FindWindowById(id_), wxDialog);
    if (!dialog || !dialog->IsShown()) {
      if (++waited_ > 200) Stop();
      return;
    }
    seen = true;
    if (next_ < steps_.size()) steps_[next_++](*dialog);
    if (next_ >= steps_.size()) Stop();
  }
  int id_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int waited_ = 0;
};

// Tests of the module's windows: the toolkit started once, the UI library loaded.
class UiLibraryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ToolkitSession::start(); }
  static void TearDownTestSuite() { ToolkitSession::stop(); }
  void SetUp() override {
    if (!ToolkitSession::started()) GTEST_SKIP() << "no display: the toolkit cannot start";
    ASSERT_TRUE(panoui::ready());
  }
};

}  // namespace lvtest
