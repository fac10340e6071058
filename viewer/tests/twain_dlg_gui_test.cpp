// The scanner dialogs on real toolkit windows under Xvfb, against SANE's 'test'
// backend: the device list (both test devices, chosen by keyboard, Escape cancels),
// the scan dialog (the device's modes and sources, Scan and Close clicked with
// xdotool), the progress dialog's Cancel, and the images that reach the bus.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/ddraw/hostwindow.h"
#include "platform/sane/sanesource.h"
#include "platform/sane/tests/saneconfig.h"
#include "viewer/tests/twain_fixture.h"
#include "viewer/twain_dlg.h"

namespace {

// Runs the toolkit until done() or the time is up; false on time-out.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void pump(int milliseconds) {
  pumpUntil([] { return false; }, milliseconds);
}

int xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/usr/bin/xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return lvtest::runProgram(argv).status;
}

// A click in the middle of a control, as the user makes it.
void click(wxWindow* control) {
  wxRect r = control->GetScreenRect();
  xdotool({"mousemove", "--sync", std::to_string(r.x + r.width / 2), std::to_string(r.y + r.height / 2)});
  xdotool({"click", "1"});
}

// The main frame as the scanner layer sees it: a window handle whose dialogs it parents.
class FrameHost final : public lv::HostWindow {
 public:
  explicit FrameHost(wxFrame* frame) : frame_(frame) {}
  ::RECT clientRect() const override { return ::RECT{0, 0, 100, 100}; }
  lv::POINT clientOrigin() const override { return lv::POINT{0, 0}; }
  void present(const uint32_t*, int, int, int) override {}
  void setFullScreen(bool) override {}
  bool isFullScreen() const override { return false; }
  bool isKeyDown(uint32_t) const override { return false; }
  int messageBox(const std::string&, const std::string&, uint32_t type) override { return lv::defaultAnswer(type); }
  void* dialogParent() const override { return frame_; }

 private:
  wxFrame* frame_;
};

class TwainDialogTest : public TwainFixture {
 protected:
  static void SetUpTestSuite() {
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
      ADD_FAILURE() << file << ":" << line << " " << cond << " " << msg;
    });
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    wxApp::SetInstance(new wxApp);
    started_ = wxInitialize();
  }
  static void TearDownTestSuite() {
    if (started_) wxUninitialize();
  }
  void SetUp() override {
    if (!started_) GTEST_SKIP() << "no display: the toolkit cannot start";
    TwainFixture::SetUp();
    lvtest::useTestSaneConfig();
    frame = new wxFrame(nullptr, wxID_ANY, "Frame", wxPoint(0, 0), wxSize(300, 200));
    frame->Show();
    host = std::make_unique<FrameHost>(frame);
    frameHandle = lvHandleCreate(static_cast<lv::HostWindow*>(host.get()), LV_HANDLE_WINDOW);
    twain = std::make_unique<CTwain>(&bus);
    dialogs = std::make_unique<TwainDialogs>([this](const lv::MSG& m) { twain->FilterEvent(&m); });
    lv::sane::setSourceUserInterface(dialogs.get());
    ASSERT_EQ(twain->LoadManager(frameHandle), 1);
    folder = twain->TwainFolder();
    pump(100);
  }
  void TearDown() override {
    if (!started_) return;
    twain.reset();
    lv::sane::setSourceUserInterface(nullptr);
    dialogs.reset();
    lvHandleRelease(frameHandle, LV_HANDLE_WINDOW);
    frame->Destroy();
    pump(50);
    TwainFixture::TearDown();
  }
  // The scan dialog, open over the frame after an acquire request.
  TwainScanDialog* openScanDialog() {
    EXPECT_EQ(twain->StartAcquire(1), 1);
    TwainScanDialog* scan = dialogs->scanDialog();
    EXPECT_NE(scan, nullptr);
    if (scan) {
      EXPECT_TRUE(pumpUntil([scan] { return scan->IsShownOnScreen(); }));
    }
    pump(200);
    return scan;
  }
  static void choose(wxChoice* choice, const std::string& item) {
    ASSERT_TRUE(choice->SetStringSelection(item)) << item;
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(choice->GetSelection());
    event.SetString(choice->GetStringSelection());
    choice->GetEventHandler()->ProcessEvent(event);
  }
  static std::vector<std::string> items(wxChoice* choice) {
    std::vector<std::string> out;
    for (unsigned i = 0; i < choice->GetCount(); ++i) out.push_back(choice->GetString(i).utf8_string());
    return out;
  }
  // Runs fn with the device dialog once it is on the screen, while it is modal.
  void whenDeviceDialogShows(std::function<void(TwainDeviceDialog*)> fn) {
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [timer, fn](wxTimerEvent&) {
      for (wxWindow* w : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<TwainDeviceDialog*>(w);
        if (!dialog || !dialog->IsShownOnScreen()) continue;
        timer->Stop();
        fn(dialog);
        wxTheApp->CallAfter([timer] { delete timer; });
        return;
      }
    });
    timer->Start(50);
  }

  static inline bool started_ = false;
  wxFrame* frame = nullptr;
  std::unique_ptr<FrameHost> host;
  uint32_t frameHandle = 0;
  std::unique_ptr<CTwain> twain;
  std::unique_ptr<TwainDialogs> dialogs;
  std::string folder;
};

TEST_F(TwainDialogTest, TheDeviceListShowsBothTestDevicesAndTheKeyboardChooses) {
  std::vector<std::string> rows;
  whenDeviceDialogShows([&rows](TwainDeviceDialog* dialog) {
    wxListBox* list = dialog->list();
    for (unsigned i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetString(i).utf8_string());
    xdotool({"search", "--name", "^Select Source$", "windowfocus", "--sync", "key", "Down", "Return"});
  });
  EXPECT_EQ(twain->ChooseSource(), 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));
  EXPECT_STREQ(twain->sourceIdentity().ProductName, "test:1");

  whenDeviceDialogShows([](TwainDeviceDialog*) {
    xdotool({"search", "--name", "^Select Source$", "windowfocus", "--sync", "key", "Escape"});
  });
  EXPECT_EQ(twain->ChooseSource(), 0);
  EXPECT_EQ(twain->lastReturnCode(), TWRC_CANCEL);
}

TEST_F(TwainDialogTest, ScanWithTheFeederLoadsTenImagesAndCloseClosesTheSource) {
  TwainScanDialog* scan = openScanDialog();
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->GetParent(), frame);
  EXPECT_EQ(items(scan->modeChoice()), (std::vector<std::string>{"Gray", "Color"}));
  EXPECT_EQ(items(scan->sourceChoice()), (std::vector<std::string>{"Flatbed", lv::sane::kFeederSource}));
  EXPECT_GT(scan->resolutionChoice()->GetCount(), 3u);
  choose(scan->sourceChoice(), lv::sane::kFeederSource);
  choose(scan->resolutionChoice(), "50");
  click(scan->FindWindow(TwainScanDialog::ID_SCAN));
  ASSERT_TRUE(pumpUntil([this] { return twain->imageCount() == 10 && filesIn(folder).size() == 10; }));
  pump(100);
  EXPECT_EQ(filesIn(folder), numberedFiles(1, 10));
  EXPECT_EQ(announcements(), std::vector<std::string>{folder + "$$$Twain01#10.bmp"});
  EXPECT_EQ(pilCheck({"header", folder + "$$$Twain10.bmp", "8", "1078", "157", "196"}), "");

  click(scan->FindWindow(TwainScanDialog::ID_CLOSE));
  ASSERT_TRUE(pumpUntil([this] { return !twain->sourceReady(); }));
  EXPECT_EQ(dialogs->scanDialog(), nullptr);
}


TEST_F(TwainDialogTest, CancelInTheProgressDialogWritesNothing) {
  if (lvtest::backendCancelHangsHere()) GTEST_SKIP() << "the backend's cancel may hang (LV_SANE_CANCEL_TESTS=1 runs this)";
  TwainScanDialog* scan = openScanDialog();
  ASSERT_NE(scan, nullptr);
  // A slow page: a large one, passed on in small pieces with a pause after each.
  choose(scan->resolutionChoice(), "300");
  for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"read-limit", "yes"}, {"read-limit-size", "256"}, {"read-delay", "yes"},
           {"read-delay-duration", "100000"}})
    ASSERT_TRUE(scan->session().setOption(name, value)) << name;
  // While the page is read, the user clicks the progress dialog's Cancel.
  std::atomic<bool> pressed{false};
  std::thread user([&pressed] {
    auto geometry = [] {
      return lvtest::runProgram({"/usr/bin/timeout", "10", "/usr/bin/xdotool", "search", "--sync", "--onlyvisible",
                                 "--name", "^Scanning$", "getwindowgeometry", "--shell"})
          .out;
    };
    // A dialog just mapped may still be laid out and moved: its place counts once two
    // looks a moment apart agree.
    std::string found = geometry();
    for (int look = 0; look < 20; ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      std::string again = geometry();
      if (again == found) break;
      found = again;
    }
    auto value = [&found](const std::string& key) {
      size_t at = found.find(key + "=");
      return at == std::string::npos ? -1 : std::atoi(found.c_str() + at + key.size() + 1);
    };
    int x = value("X"), y = value("Y"), w = value("WIDTH"), h = value("HEIGHT");
    // The Cancel button sits at the right of the dialog's foot.
    if (x >= 0 && w > 0) {
      xdotool({"mousemove", "--sync", std::to_string(x + w - 62), std::to_string(y + h - 26)});
      xdotool({"click", "1"});
    }
    pressed = true;
  });
  click(scan->FindWindow(TwainScanDialog::ID_SCAN));
  bool done = pumpUntil([&pressed] { return pressed.load(); });
  user.join();
  ASSERT_TRUE(done);
  pump(500);
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
}

}  // namespace
