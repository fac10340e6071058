// The program's side of the engine commands: the engine switch over the program's
// engine binding, view and frame, full screen and the engine's option commands.
#include <wx/display.h>
#include <wx/frame.h>

#include <memory>

#include "irender.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "viewer/app_viewer.h"
#include "viewer/dlg_engine.h"
#include "viewer/engine_settings.h"
#include "viewer/engineswitch.h"
#include "viewer/fullscreen.h"
#include "viewer/mainwnd.h"
#include "viewer/port.h"
#include "viewer/statusdlg.h"
#include "viewer/view.h"
#include "viewer/view_window.h"

namespace {

void errorBox(const std::string& text, uint32_t icon) { lv::messageBox(text, lv::programName() + " ERROR", icon); }

ScreenRect screenRect(const wxRect& r) { return ScreenRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

class ShellFrameSite final : public FrameSite {
 public:
  explicit ShellFrameSite(CMainWnd& frame) : frame_(frame) {}
  ScreenRect frameRect() const override { return screenRect(frame_.GetRect()); }
  ScreenRect viewClientRect() const override {
    ViewWindow* view = frame_.viewWindow();
    return screenRect(wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()));
  }
  ScreenRect screenAt(int x, int y) const override {
    int index = wxDisplay::GetFromPoint(wxPoint(x, y));
    if (index == wxNOT_FOUND) index = 0;
    return screenRect(wxDisplay(static_cast<unsigned>(index)).GetGeometry());
  }
  bool viewFillsFrame() const override { return frame_.IsFullScreen(); }
  void placeFrame(const ScreenRect& r) override {
    if (!frame_.IsFullScreen()) {
      frame_.placeWindowed(wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    } else if (screenOfFrame() != r) {
      // The window manager sizes a full-screen window to its screen. A size asked for
      // on top would be taken as a windowed frame's, less the border and caption the
      // toolkit reckons with, and leave the view short of the screen's edges: a frame
      // on another screen is only moved there.
      frame_.Move(r.left, r.top);
    }
    frame_.Refresh(true);
    frame_.Update();
  }
  void showBox(const std::string& text, uint32_t icon) override { errorBox(text, icon); }

 private:
  ScreenRect screenOfFrame() const {
    const int index = wxDisplay::GetFromWindow(&frame_);
    return index == wxNOT_FOUND ? ScreenRect{} : screenRect(wxDisplay(static_cast<unsigned>(index)).GetGeometry());
  }

  CMainWnd& frame_;
};

FullScreenSwitch& fullScreen() { return programFullScreen(); }

class ShellEngineHost final : public EngineHost {
 public:
  ShellEngineHost(RenderEngineBinding& binding, CMainWnd& frame, ViewerShell& shell)
      : binding_(binding), frame_(frame), shell_(shell) {}

  IRender* engine() const override { return binding_.engine(); }
  std::string enginePath() const override { return binding_.path(); }
  bool loadCandidate(const std::string& path) override { return candidate_.load(path); }
  ErrorStatus createCandidate(const EngineMode& mode) override {
    ErrorStatus status = candidate_.create(frame_.handle(), frame_.viewWindow()->handle(), mode.width, mode.height,
                                           mode.bitsPerPixel, mode.device);
    if (status.code != 0) candidate_.release();
    return status;
  }
  void adoptCandidate() override {
    binding_.swap(candidate_);
    candidate_.release();
  }
  void releaseEngine() override {
    CViewWnd& view = frame_.viewWindow()->view();
    // The ports forget the engine first: nothing may reach it once it is destroyed.
    for (int slot = 0; slot < view.portSlots(); ++slot)
      if (CPort* port = view.port(slot)) port->SetRender(nullptr, nullptr);
    view.ReleaseRender();
    binding_.release();
  }
  void bindEngine() override { shell_.bindEngineToView(); }
  EngineMode savedMode() const override {
    lv::Profile& profile = lv::appProfile();
    EngineMode mode;
    mode.fullScreen = profile.getDword("Display", "Fullscreen").value_or(0) != 0;
    mode.width = profile.getDword("Fullscreen", "Width").value_or(0);
    mode.height = profile.getDword("Fullscreen", "Height").value_or(0);
    mode.bitsPerPixel = profile.getDword("Fullscreen", "BPP").value_or(0);
    mode.device = SavedDeviceName(profile);
    return mode;
  }
  void showStatus(const std::string& text) override {
    if (!status_) status_ = shell_.makeStatusWindow(CStatusDlg::kTemplateNormal, text);
    else status_->setText(text);
  }
  void hideStatus() override { status_.reset(); }
  void showBox(const std::string& text, uint32_t icon) override { errorBox(text, icon); }
  void toggleFullScreen() override {
    ShellFrameSite site(frame_);
    fullScreen().Toggle(binding_.engine(), frame_.viewWindow()->view(), site);
  }
  void refreshFrame() override {
    frame_.SendScreenSize();
    frame_.Refresh(true);
    frame_.Update();
  }

 private:
  RenderEngineBinding& binding_;
  CMainWnd& frame_;
  ViewerShell& shell_;
  RenderEngineBinding candidate_;
  std::unique_ptr<StatusWindow> status_;
};

}  // namespace

FullScreenSwitch& programFullScreen() {
  static FullScreenSwitch theSwitch;
  return theSwitch;
}

void CMainWnd::present(const uint32_t* pixels, int width, int height, int pitch) {
  if (view_) view_->present(pixels, width, height, pitch);
}

int CMainWnd::presentCount() const { return view_ ? view_->presentCount() : 0; }

void ViewerShell::runEngineCommand(int id) {
  if (!frame_) return;
  CViewWnd& view = frame_->viewWindow()->view();
  ShellFrameSite site(*frame_);
  switch (id) {
    case 32825: {
      const std::string saved = lv::appProfile().getProfileString("Settings", "RenderEngine", "");
      CRenderEngineDlg chooser(frame_, saved, true);
      if (chooser.DoModal() != CRenderEngineDlg::kResultOk || chooser.fullPath() == saved) return;
      ShellEngineHost host(engine_, *frame_, *this);
      EngineSwitch(host, chooser.fullPath());
      view.Redraw();
      break;
    }
    case 4008:
    case 32826:
      if (id == 4008)
        fullScreen().Toggle(engine_.engine(), view, site);
      else
        fullScreen().Leave(engine_.engine(), view, site);
      // The frame's window changed under the window manager: the keys (and the frames
      // of a full-screen engine, drawn only while the view is active) go to the view.
      frame_->viewWindow()->SetFocus();
      break;
    case 40022: fullScreen().SetScreenOptions(engine_.engine(), site, engine_.engine2()); break;
    case 40021: fullScreen().SetRenderOptions(engine_.engine(), site); break;
    default: break;
  }
}
