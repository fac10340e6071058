/*
 * Puts the scanner layer's questions and progress on screen with wxWidgets windows. TwainDialogs
 * is what the scanner layer calls: it runs the device list modally, keeps at most one modeless
 * scan dialog and one progress dialog, and queues posted messages for the event loop. The scan
 * dialog holds no settings of its own; each choice goes straight to the ScanSession it refers to,
 * so that session must outlive it. Asking to close only notifies the session, and the window goes
 * away when closeScanDialog is called.
 */
#include "viewer/twain_dlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>

#include "platform/ddraw/hostwindow.h"

namespace {

wxString utf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The toolkit window behind a window handle (the main frame), or none.
wxWindow* windowOf(uint32_t handle) {
  lv::HostWindow* host = lv::hostWindowFromHandle(handle);
  return host ? static_cast<wxWindow*>(host->dialogParent()) : nullptr;
}

// The label keeps its natural width and the control takes the rest of the row. The caller adds the
// returned row to its own sizer, which then owns it.
wxSizer* labelled(wxWindow* parent, const char* label, wxWindow* control) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  row->Add(control, 1, wxEXPAND);
  return row;
}

}  // namespace

TwainDialogs::TwainDialogs(Deliver deliver) : deliver_(std::move(deliver)), alive_(std::make_shared<bool>(true)) {}

TwainDialogs::~TwainDialogs() {
  *alive_ = false;
  // The progress dialog may be a child of the scan dialog, so it goes first.
  endProgress();
  closeScanDialog();
}

// Before any scan dialog has been opened there is no stored parent, and the application's top
// window is used. OK with nothing selected also yields -1, the same as Cancel.
int TwainDialogs::chooseDevice(const std::vector<lv::sane::DeviceEntry>& devices, int preselected) {
  TwainDeviceDialog dialog(parent_ ? parent_ : wxTheApp->GetTopWindow(), devices, preselected);
  return dialog.ShowModal() == wxID_OK ? dialog.chosen() : -1;
}

bool TwainDialogs::openScanDialog(lv::sane::ScanSession& session, uint32_t parentWindow) {
  // A dialog still open refers to an earlier session, so it is dropped before the new one takes
  // its place.
  closeScanDialog();
  parent_ = windowOf(parentWindow);
  scan_ = new TwainScanDialog(parent_, session);
  scan_->Show();
  return true;
}

void TwainDialogs::closeScanDialog() {
  if (!scan_) return;
  // Destroy defers the deletion until pending events are handled, so this can be reached from one
  // of the dialog's own handlers. Clearing the pointer makes a second call harmless.
  scan_->Destroy();
  scan_ = nullptr;
}

// Returns false once the user has pressed Cancel. The dialog is created on the first call and kept
// until endProgress.
bool TwainDialogs::progress(int64_t done, int64_t total) {
  if (!progress_) {
    progress_ = new wxProgressDialog("Scanning", "Reading the page...", 1000, scan_ ? static_cast<wxWindow*>(scan_) : parent_,
                                     wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
  }
  // With an unknown total the bar only pulses.
  if (total <= 0) return progress_->Pulse();
  // The bar counts in thousandths: 500 of 2000 gives 250. It stops at 999 because reaching the
  // maximum of 1000 would make the dialog hide itself while the page is still being read.
  int value = static_cast<int>(done * 1000 / total);
  return progress_->Update(value > 999 ? 999 : value);
}

void TwainDialogs::endProgress() {
  if (!progress_) return;
  progress_->Destroy();
  progress_ = nullptr;
}

// The queued call holds its own copies of the flag, the deliver function and the message, and
// never touches this object, which may be gone by the time it runs.
void TwainDialogs::post(const lv::MSG& message) {
  std::shared_ptr<bool> alive = alive_;
  Deliver deliver = deliver_;
  wxTheApp->CallAfter([alive, deliver, message] {
    if (*alive && deliver) deliver(message);
  });
}

TwainDeviceDialog::TwainDeviceDialog(wxWindow* parent, const std::vector<lv::sane::DeviceEntry>& devices,
                                     int preselected)
    : wxDialog(parent, wxID_ANY, "Select Source") {
  list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(420, 160));
  for (const lv::sane::DeviceEntry& device : devices) list_->Append(utf8(lineOf(device)));
  // An index outside the list leaves no line selected.
  if (preselected >= 0 && preselected < static_cast<int>(devices.size())) list_->SetSelection(preselected);
  // A double click on a line counts as OK.
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list_, 1, wxEXPAND | wxALL, 8);
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(sizer);
  list_->SetFocus();
  Centre();
}

int TwainDeviceDialog::chosen() const { return list_->GetSelection(); }

std::string TwainDeviceDialog::lineOf(const lv::sane::DeviceEntry& device) {
  return device.vendor + " " + device.model + " (" + device.name + ")";
}

TwainScanDialog::TwainScanDialog(wxWindow* parent, lv::sane::ScanSession& session)
    : wxDialog(parent, wxID_ANY, "Scan"), session_(session) {
  mode_ = new wxChoice(this, wxID_ANY);
  resolution_ = new wxChoice(this, wxID_ANY);
  source_ = new wxChoice(this, wxID_ANY);
  // The choices are filled from the session before the handlers are bound, so the dialog opens
  // showing the current settings without writing them back.
  fill(mode_, session.modes(), session.mode());
  std::vector<std::string> resolutions;
  for (int dpi : session.resolutions()) resolutions.push_back(std::to_string(dpi));
  fill(resolution_, resolutions, std::to_string(session.resolution()));
  fill(source_, session.sources(), session.source());
  status_ = new wxStaticText(this, wxID_ANY, "");
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* scan = new wxButton(this, ID_SCAN, "Scan");
  buttons->Add(scan, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, ID_CLOSE, "Close"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(labelled(this, "Mode", mode_), 0, wxEXPAND | wxALL, 8);
  sizer->Add(labelled(this, "Resolution (dpi)", resolution_), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  sizer->Add(labelled(this, "Source", source_), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  sizer->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(sizer);
  scan->SetDefault();
  mode_->Bind(wxEVT_CHOICE, &TwainScanDialog::onMode, this);
  resolution_->Bind(wxEVT_CHOICE, &TwainScanDialog::onResolution, this);
  source_->Bind(wxEVT_CHOICE, &TwainScanDialog::onSource, this);
  Bind(wxEVT_BUTTON, &TwainScanDialog::onScan, this, ID_SCAN);
  Bind(wxEVT_BUTTON, &TwainScanDialog::onClose, this, ID_CLOSE);
  Bind(wxEVT_CLOSE_WINDOW, &TwainScanDialog::onCloseWindow, this);
}

// A current value that is not among the items leaves the choice without a selection. With one item
// or none there is nothing to choose, so the control is greyed.
void TwainScanDialog::fill(wxChoice* choice, const std::vector<std::string>& items, const std::string& current) {
  for (const std::string& item : items) choice->Append(utf8(item));
  choice->SetStringSelection(utf8(current));
  choice->Enable(items.size() > 1);
}

std::string TwainScanDialog::statusText() const { return status_->GetLabel().utf8_string(); }

void TwainScanDialog::onMode(wxCommandEvent&) { session_.setMode(mode_->GetStringSelection().utf8_string()); }

void TwainScanDialog::onResolution(wxCommandEvent&) {
  // The items were made from whole numbers by the constructor, so the text converts back to the
  // same dpi.
  session_.setResolution(std::atoi(resolution_->GetStringSelection().utf8_string().c_str()));
}

void TwainScanDialog::onSource(wxCommandEvent&) { session_.setSource(source_->GetStringSelection().utf8_string()); }

// A successful scan also wipes the reason left by an earlier failure.
void TwainScanDialog::onScan(wxCommandEvent&) {
  std::string reason;
  status_->SetLabel(session_.scan(&reason) ? "" : utf8(reason));
}

// Closing the dialog is the source's user asking to close it: the application decides.
void TwainScanDialog::onClose(wxCommandEvent&) { session_.requestClose(); }
// The event is not skipped, so the toolkit's default close handling does not run and the window
// stays until the source closes it.
void TwainScanDialog::onCloseWindow(wxCloseEvent&) { session_.requestClose(); }
