// The entry points of the module's UI library lvpanoui.so (see panoui_entry.h). The
// library is loaded only into a process whose toolkit runs as a GUI; each entry checks
// that again before it shows anything.
#include <wx/app.h>
#include <wx/msgdlg.h>

#include "panorama/panolink.h"
#include "panorama/ui/hotspotdlg.h"
#include "panorama/ui/panoui_entry.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/export.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "platform/noticedialog.h"

namespace {

bool toolkitRunning() { return wxTheApp && wxTheApp->IsGUI(); }

wxWindow* ownerOf(uint32_t mainWindow) {
  auto* host = mainWindow ? lv::resolveHandle<lv::HostWindow>(mainWindow, LV_HANDLE_WINDOW) : nullptr;
  if (host && host->dialogParent()) return static_cast<wxWindow*>(host->dialogParent());
  return wxTheApp->GetTopWindow();
}

}  // namespace

extern "C" LV_EXPORT int lvPanoUiMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
  if (!toolkitRunning()) return lv::defaultAnswer(type);
  wxMessageDialog box(ownerOf(0), wxString::FromUTF8(text), wxString::FromUTF8(caption), lv::noticeDialogStyle(type));
  return lv::noticeAnswer(box.ShowModal());
}

extern "C" LV_EXPORT int lvPanoUiHotspot(uint32_t mainWindow, PanoLink* link, const char* homePage) {
  if (!toolkitRunning() || !link) return -1;
  panoui::CHotspotDlg dialog(ownerOf(mainWindow), *link, homePage ? homePage : "");
  return dialog.run();
}
