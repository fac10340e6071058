// The entry points of the module's UI library lvpanoui.so (see panoui_entry.h). The
// library is loaded only into a process whose toolkit runs as a GUI; each entry checks
// that again before it shows anything.
#include <wx/app.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/msgdlg.h>

#include <utility>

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

// The pictures of hotspots come in the formats of image sets and the program's Targa spot.
void addImageFormats() {
  static bool added = false;
  if (std::exchange(added, true)) return;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_TGA)) wxImage::AddHandler(new wxTGAHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF)) wxImage::AddHandler(new wxTIFFHandler);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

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

extern "C" LV_EXPORT int lvPanoUiHotspot(uint32_t mainWindow, PanoLink* link, const char* homePage,
                                         ImageDialogRequest* picture) {
  if (!toolkitRunning() || !link) return -1;
  addImageFormats();
  panoui::CHotspotDlg dialog(ownerOf(mainWindow), *link, homePage ? homePage : "", picture);
  return dialog.run();
}
