// CQuickTimeNotice, dialog 187: the notice that a QuickTime VR panorama cannot be saved
// because QuickTime is missing, with a link to its download page. Our own movie writer
// is always there, so saving never shows it; it stays for a writer that can be missing.
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "platform/export.h"
#include "platform/hyperlink/hyperlink.h"

namespace panoui {

constexpr int kQuickTimeNotice = 187;
// The toolkit's window ids end at 32767: the link's id 33004 is its window name.
constexpr const char* kDownloadLinkName = "33004";
constexpr const char* kQuickTimeDownload = "https://support.apple.com/downloads/quicktime";

class CQuickTimeNotice final : public wxDialog {
 public:
  explicit CQuickTimeNotice(wxWindow* parent)
      : wxDialog(parent, kQuickTimeNotice, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* all = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)), 0,
             wxALL, 8);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto centred = [&](const char* text) {
      texts->Add(new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
                 0, wxEXPAND | wxTOP, 2);
    };
    centred("Can't save QTVR panorama ...");
    centred("QuickTime is not installed.  Visit the QuickTime download page");
    link_ = new CHyperLink;
    link_->Create(this, wxID_ANY, kQuickTimeDownload);
    link_->SetName(kDownloadLinkName);
    link_->SetURL(kQuickTimeDownload);
    texts->Add(link_, 0, wxALIGN_CENTRE_HORIZONTAL | wxTOP, 2);
    centred(" at Apple Computer, Inc.  to download and install QuickTime.");
    top->Add(texts, 1, wxEXPAND | wxALL, 8);
    all->Add(top, 1, wxEXPAND);
    all->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* ok = new wxButton(this, 1, "OK");
    all->Add(ok, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 8);
    SetSizerAndFit(all);
    SetAffirmativeId(1);
    SetEscapeId(1);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(1); });
  }

 private:
  CHyperLink* link_ = nullptr;
};

}  // namespace panoui

// "lvPanoUiQuickTimeNotice": the notice, modally; 1 (OK) or -1 when nothing is shown.
extern "C" LV_EXPORT int lvPanoUiQuickTimeNotice() {
  if (!wxTheApp || !wxTheApp->IsGUI()) return -1;
  panoui::CQuickTimeNotice notice(wxTheApp->GetTopWindow());
  return notice.ShowModal();
}
