#include "core/app_toolkit.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
// (after msgdlg.h, which declares its base)
#include <wx/generic/msgdlgg.h>

#include <cstdlib>

#include "core/trace.h"
#include "platform/notice.h"

namespace {

bool g_started = false;

long dialogStyle(uint32_t type) {
  long style = 0;
  switch (type & 0xF) {
    case lv::MB_OKCANCEL: style = wxOK | wxCANCEL; break;
    case lv::MB_YESNO: style = wxYES_NO; break;
    case lv::MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
    default: style = wxOK; break;
  }
  switch (type & 0xF0) {
    case lv::MB_ICONSTOP: style |= wxICON_ERROR; break;
    case lv::MB_ICONQUESTION: style |= wxICON_QUESTION; break;
    case lv::MB_ICONEXCLAMATION: style |= wxICON_WARNING; break;
    case lv::MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
    default: break;
  }
  if (type & lv::MB_DEFBUTTON2) style |= (type & 0xF) == lv::MB_OKCANCEL ? wxCANCEL_DEFAULT : wxNO_DEFAULT;
  return style;
}

int answerOf(int result) {
  switch (result) {
    case wxID_CANCEL: return lv::IDCANCEL;
    case wxID_YES: return lv::IDYES;
    case wxID_NO: return lv::IDNO;
    default: return lv::IDOK;
  }
}

int dialogNotice(const std::string& text, const std::string& caption, uint32_t type) {
  traceLog("%s: %s\n", caption.c_str(), text.c_str());
  // The toolkit's own dialog rather than the native one: its texts are windows of ours,
  // which the dialog translation reaches.
  wxGenericMessageDialog dialog(nullptr, wxString::FromUTF8(text.c_str()), wxString::FromUTF8(caption.c_str()),
                                dialogStyle(type));
  return answerOf(dialog.ShowModal());
}

}  // namespace

bool initToolkit() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  // A GUI application object, so that initialising starts GTK (a console one would not).
  wxApp::SetInstance(new wxApp);
  if (!wxInitialize()) return false;
  g_started = true;
  lv::setNoticeHandler(dialogNotice);
  return true;
}

void exitToolkit() {
  if (!g_started) return;
  lv::setNoticeHandler(nullptr);
  wxUninitialize();
  g_started = false;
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
