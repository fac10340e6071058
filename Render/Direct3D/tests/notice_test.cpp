// The engine's message boxes through the module as the program binds it: on standard
// error while no toolkit runs, and as a real toolkit dialog parented to the program's
// main window once the program has started its toolkit (run under Xvfb; without a
// display that part is skipped).
#include <dlfcn.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <string>

#include "core/app_toolkit.h"
#include "platform/ddraw/tests/framewindow.h"
#include "platform/handles.h"
#include "renderhost.h"

namespace {

using lvtest::RenderHostTest;

using lvtest::FrameWindow;

// GTK's own calls on the native dialog, looked up in the running process (the toolkit
// library brought GTK in).
struct Gtk {
  void* (*transientFor)(void*) = nullptr;
  int (*visible)(void*) = nullptr;
  bool load() {
    transientFor = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_window_get_transient_for"));
    visible = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    return transientFor && visible;
  }
};

// Watches every modal dialog: records what it shows and, once it is on the screen,
// answers it as a user pressing OK would.
class DialogWatcher final : public wxModalDialogHook, public wxTimer {
 public:
  explicit DialogWatcher(const Gtk& gtk) : gtk_(gtk) { Register(); }

  int shown = 0;
  bool onScreen = false;
  void* parent = nullptr;
  void* transientFor = nullptr;
  std::string caption, message;
  long style = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    // The toolkit's own message box passes the hook twice (its own show and the dialog's).
    if (dialog == dialog_) return wxID_NONE;
    ++shown;
    dialog_ = dialog;
    parent = dialog->GetParent();
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      caption = box->GetTitle().utf8_string();
      message = box->GetMessage().utf8_string();
      style = box->GetMessageDialogStyle();
    }
    ticks_ = 0;
    Start(50);
    return wxID_NONE;  // show it for real
  }
  void Exit(wxDialog* dialog) override {
    if (dialog != dialog_) return;
    Stop();
    dialog_ = nullptr;
  }
  void Notify() override {
    void* widget = dialog_ ? dialog_->GetHandle() : nullptr;
    if (!widget) return;
    onScreen = gtk_.visible(widget) != 0;
    if (!onScreen && ++ticks_ < 100) return;
    transientFor = gtk_.transientFor(widget);
    // The box is the toolkit's own dialog: its OK button is pressed.
    if (wxWindow* ok = dialog_->FindWindow(wxID_OK)) {
      wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
      click.SetEventObject(ok);
      ok->GetEventHandler()->ProcessEvent(click);
    }
  }

 private:
  const Gtk& gtk_;
  wxDialog* dialog_ = nullptr;
  int ticks_ = 0;
};

void pressQ(IRender& engine) {
  lv::MSG message{};
  message.message = lv::WM_KEYDOWN;
  message.wParam = 'Q';
  EXPECT_EQ(engine.systemMessage(&message), 0);
}

TEST_F(RenderHostTest, WithoutTheToolkitABoxGoesToStandardError) {
  ASSERT_TRUE(host.load());
  ASSERT_EQ(host.create(), 0) << host.errorText();
  testing::internal::CaptureStderr();
  pressQ(*host.engine);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Memory Info: Texture memory usage: ", 0), 0u) << err;
  EXPECT_NE(err.find("\nVideo (local) memory usage: "), std::string::npos) << err;
}

TEST_F(RenderHostTest, WhileTheToolkitRunsABoxIsADialogOnTheMainWindow) {
  if (!initToolkit()) GTEST_SKIP() << "no display: the toolkit cannot start";
  Gtk gtk;
  ASSERT_TRUE(gtk.load());
  {
    FrameWindow main(wxSize(320, 240));
    lv::HeadlessWindow view(200, 100);
    ASSERT_TRUE(host.load());
    ASSERT_EQ(host.engine->Create(main.handle(), view.handle(), 0, 0, 0, 0), 0) << host.errorText();
    DialogWatcher watcher(gtk);
    testing::internal::CaptureStderr();
    pressQ(*host.engine);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(watcher.shown, 1);
    EXPECT_TRUE(watcher.onScreen);
    EXPECT_EQ(watcher.parent, static_cast<void*>(main.frame()));
    EXPECT_EQ(watcher.transientFor, main.frame()->GetHandle()) << "the dialog belongs to the main window";
    EXPECT_EQ(watcher.caption, "Memory Info");
    EXPECT_EQ(watcher.message.rfind("Texture memory usage: ", 0), 0u) << watcher.message;
    EXPECT_NE(watcher.message.find("\nVideo (system) memory usage: "), std::string::npos) << watcher.message;
    EXPECT_TRUE(watcher.style & wxICON_WARNING);
    EXPECT_EQ(err, "") << "a dialog was shown, nothing goes to standard error";
    host.unload();
  }
  exitToolkit();
}

}  // namespace
