#include "core/app_toolkit.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
// (after msgdlg.h, which declares its base)
#include <wx/generic/msgdlgg.h>

#include <cstdlib>

#include "core/trace.h"
#include "platform/notice.h"
#include "platform/noticedialog.h"

namespace {

bool g_started = false;
wxGUIEventLoop* g_loop = nullptr;
bool g_dispatching = false;

int dialogNotice(const std::string& text, const std::string& caption, uint32_t type) {
  traceLog("%s: %s\n", caption.c_str(), text.c_str());
  // The toolkit's own dialog rather than the native one: its texts are windows of ours,
  // which the dialog translation reaches.
  wxGenericMessageDialog dialog(nullptr, wxString::FromUTF8(text.c_str()), wxString::FromUTF8(caption.c_str()),
                                lv::noticeDialogStyle(type));
  return lv::noticeAnswer(dialog.ShowModal());
}

}  // namespace

bool initToolkit() {
  if (!displayNamed()) return false;
  const char* x11 = std::getenv("DISPLAY");
  if (x11 && *x11) setenv("GDK_BACKEND", "x11", 0);  // a backend the user chose stays
  // A GUI application object, so that initialising starts GTK (a console one would not).
  wxApp::SetInstance(new wxApp);
  if (!wxInitialize()) return false;
  g_started = true;
  lv::setNoticeHandler(dialogNotice);
  // The toolkit's own log messages go to standard error: a log window of its own could
  // pop up over the program at any idle time.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  g_loop = new wxGUIEventLoop;
  wxEventLoopBase::SetActive(g_loop);
  return true;
}

void exitToolkit() {
  if (!g_started) return;
  lv::setNoticeHandler(nullptr);
  if (wxTheApp) {
    while (g_loop->Pending()) g_loop->Dispatch();
    wxTheApp->ProcessIdle();  // frees windows whose destruction was deferred
  }
  wxEventLoopBase::SetActive(nullptr);
  delete g_loop;
  g_loop = nullptr;
  wxUninitialize();
  g_started = false;
}

bool toolkitStarted() { return g_started; }

bool dispatchToolkitEvent() {
  if (!g_started) return false;
  g_dispatching = true;
  // Events queued by the program itself (posted commands) count as dispatched ones.
  bool queued = wxTheApp && wxTheApp->HasPendingEvents();
  if (queued) wxTheApp->ProcessPendingEvents();
  bool waiting = g_loop->Pending();
  if (waiting) g_loop->Dispatch();
  g_dispatching = false;
  return queued || waiting;
}

void runToolkitIdle() {
  if (!g_started || !wxTheApp) return;
  wxTheApp->ProcessPendingEvents();
  // A window that keeps asking for idle time must not hold the loop: a bounded number
  // of rounds, then the next loop pass goes on.
  for (int round = 0; round < 16 && wxTheApp->ProcessIdle(); ++round) {
  }
}

bool applicationLoopDispatching() {
  return g_started && g_dispatching && wxEventLoopBase::GetActive() == g_loop;
}

DisplayInfo primaryDisplay() {
  DisplayInfo info;
  if (!g_started) return info;
  info.monitors = static_cast<int>(wxDisplay::GetCount());
  if (info.monitors == 0) return info;
  wxVideoMode mode = wxDisplay(0u).GetCurrentMode();
  wxRect area = wxDisplay(0u).GetGeometry();
  info.width = mode.GetWidth() > 0 ? mode.GetWidth() : area.GetWidth();
  info.height = mode.GetHeight() > 0 ? mode.GetHeight() : area.GetHeight();
  info.bitsPerPixel = mode.GetDepth() > 0 ? mode.GetDepth() : wxDisplayDepth();
  info.refresh = mode.GetRefresh();
  return info;
}
