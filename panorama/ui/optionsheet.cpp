// COptionsSheet: the modeless "Options" sheet with the General and Advanced pages and
// its OK, Cancel and Preview buttons (the Apply button's place), and its entry points.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

#include "panorama/options_host.h"
#include "panorama/options_sheet.h"
#include "panorama/ui/optionpages.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/export.h"
#include "platform/handles.h"

namespace panoui {

namespace {

// The framework's Apply-now button, which carries "Preview" here.
constexpr int kIdPreviewButton = 0x3021;

}  // namespace

// Turns the sheet's buttons into calls on the host. The sheet does not close itself: Cancel,
// Escape and the window's close box all end in host_.cancel(), and removing the window is left to
// lvPanoUiCloseOptions. OK and Preview store both pages before the host is told, so it finds the
// current settings.
class COptionsSheet final : public wxDialog {
 public:
  COptionsSheet(wxWindow* parent, OptionsSheetHost& host)
      : wxDialog(parent, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE), host_(host) {
    book_ = new wxNotebook(this, 12320);
    general_ = new CGeneralPage(book_, host);
    advanced_ = new CAdvancedPage(book_, host);
    book_->AddPage(general_, "General Options");
    book_->AddPage(advanced_, "Advanced Options");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, 1, "OK"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, 2, "Cancel"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, kIdPreviewButton, "Preview"), 0);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(book_, 1, wxEXPAND | wxALL, 6);
    all->Add(buttons, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(all);
    const int32_t start = host.startPage();
    book_->SetSelection(static_cast<size_t>(start));
    // Bound after the start page is selected, so that opening the sheet is not reported to the
    // host as a page change.
    book_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
      e.Skip();
      // Entering or leaving the General page.
      if (e.GetSelection() == kGeneralPage || e.GetOldSelection() == kGeneralPage) host_.generalPageToggled();
    });
    Bind(wxEVT_BUTTON, &COptionsSheet::onButton, this);
    // The event is not skipped, so the toolkit's default handling does not run and the host
    // decides what happens to the window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { host_.cancel(); });
    SetEscapeId(2);
  }

 private:
  void storePages() {
    general_->Store();
    advanced_->Store();
  }
  void onButton(wxCommandEvent& event) {
    const int32_t active = book_->GetSelection();
    switch (event.GetId()) {
      case kIdPreviewButton:
        storePages();
        Raise();
        host_.preview(active);
        break;
      case 1:
        general_->Store();
        advanced_->OnOK();
        host_.ok(active);
        break;
      case 2:
        host_.cancel();
        break;
      default:
        event.Skip();
    }
  }

  OptionsSheetHost& host_;
  wxNotebook* book_ = nullptr;
  CGeneralPage* general_ = nullptr;
  CAdvancedPage* advanced_ = nullptr;
};

}  // namespace panoui

// The sheet keeps a reference to host, which must outlive it. The pointer returned is the one
// lvPanoUiCloseOptions expects.
extern "C" LV_EXPORT void* lvPanoUiOpenOptions(uint32_t, OptionsSheetHost* host) {
  if (!wxTheApp || !wxTheApp->IsGUI() || !host) return nullptr;
  // A modeless window of its own, as the framework's sheet without an explicit parent.
  auto* sheet = new panoui::COptionsSheet(nullptr, *host);
  sheet->Show();
  return sheet;
}

extern "C" LV_EXPORT void lvPanoUiCloseOptions(void* sheet, int deferred) {
  auto* window = static_cast<panoui::COptionsSheet*>(sheet);
  if (!window) return;
  // Destroy puts off the deletion until pending events are done, which a call from one of the
  // sheet's own handlers needs; Hide takes the window off the screen at once. The plain delete
  // suits only calls from outside those handlers.
  if (deferred) {
    window->Hide();
    window->Destroy();
  } else {
    delete window;
  }
}
