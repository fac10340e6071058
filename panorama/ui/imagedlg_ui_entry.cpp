// The image dialog's entry point (see imagedlg_entry.h).
#include <wx/app.h>

#include "panorama/imagedlg_logic.h"
#include "panorama/ui/imagedlg.h"
#include "panorama/ui/imagedlg_entry.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/export.h"
#include "platform/handles.h"

namespace {

wxWindow* dialogOwner(uint32_t mainWindow) {
  auto* host = mainWindow ? lv::resolveHandle<lv::HostWindow>(mainWindow, LV_HANDLE_WINDOW) : nullptr;
  if (host && host->dialogParent()) return static_cast<wxWindow*>(host->dialogParent());
  return wxTheApp->GetTopWindow();
}

}  // namespace

extern "C" LV_EXPORT int lvPanoUiImageDialog(uint32_t mainWindow, ImageDialogRequest* request) {
  if (!wxTheApp || !wxTheApp->IsGUI() || !request || !request->logic) return -1;
  wxWindow* owner = dialogOwner(mainWindow);
  // The owner is disabled while the dialog runs, as a modal dialog's owner is.
  panoui::CDlgImage dialog(owner, *request);
  return dialog.DoModal();
}
