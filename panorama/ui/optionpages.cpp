/*
 * Builds the two pages of the options sheet from toolkit controls and carries their contents to
 * and from the page models. Numbers take an extra step: they sit in spins_ between the edits and
 * the model, so a change the model makes reaches the screen only after spinsFrom and then
 * writeControls. A constructor first copies the model's numbers into spins_, then creates the
 * rows, fills the lists and writes the controls. Store goes the other way, reading the controls
 * into the model before the model writes the settings.
 */
#include "panorama/ui/optionpages.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/trace.h"
#include "panorama/options_host.h"
#include "platform/profile.h"

namespace panoui {

namespace {

wxString text(const std::string& s) { return wxString::FromUTF8(s); }

void fillChoice(wxItemContainer* list, const std::vector<std::string>& entries) {
  list->Clear();
  for (const std::string& e : entries) list->Append(text(e));
}

wxStaticBoxSizer* group(wxWindow* parent, const char* caption) {
  return new wxStaticBoxSizer(wxVERTICAL, parent, caption);
}

}  // namespace

void OptionPage::addSpinRow(wxSizer* sizer, const char* label, CSpinEdit& spin, int labelId) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* name = new wxStaticText(this, labelId, label, wxDefaultPosition, wxSize(130, -1));
  auto* left = new CRepeatButton(this, spin.spin.leftId, -1.0f);
  auto* edit = new wxTextCtrl(this, spin.spin.editId, "", wxDefaultPosition, wxSize(70, -1));
  auto* right = new CRepeatButton(this, spin.spin.rightId, 1.0f);
  row->Add(name, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  row->Add(left, 0);
  row->Add(edit, 0, wxLEFT | wxRIGHT, 2);
  row->Add(right, 0);
  sizer->Add(row, 0, wxALL, 2);
  // The order label, left button, edit, right button is fixed: rowOf finds a row by the edit at
  // index 2, and writeControls spares the label at index 0.
  rows_.push_back({name, left, edit, right});
  // Typed values are clamped when the edit loses the focus.
  edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    readControls();
  });
}

// Gives a copy of the row, label and buttons included, or an empty one for an unknown id, so
// callers can loop over the result without a check.
std::vector<wxWindow*> OptionPage::rowOf(int editId) {
  for (const auto& row : rows_)
    if (row[2]->GetId() == editId) return row;
  return {};
}

// values must have room for as many entries as spins_ has, which is five.
void OptionPage::spinsTo(panoui::SpinValue* values) const {
  for (size_t i = 0; i < spins_.size(); ++i) values[i] = spins_[i].spin;
}

void OptionPage::spinsFrom(const panoui::SpinValue* values) {
  for (size_t i = 0; i < spins_.size(); ++i) spins_[i].spin = values[i];
}

void OptionPage::bindSpins(CSpinEdit* spins, int count) {
  for (int i = 0; i < count; ++i) spins[i].bind(this, this);
}

CGeneralPage::CGeneralPage(wxWindow* parent, OptionsSheetHost& host)
    : OptionPage(parent, 160), host_(host), model_(host.settings()) {
  // addSpinRow takes the control ids from spins_, so the model's numbers have to be there before
  // the first row is made.
  spinsFrom(model_.spins());
  auto* all = new wxBoxSizer(wxVERTICAL);
  auto* html = group(this, "Output HTML Options");
  auto* htmlChecks = new wxBoxSizer(wxHORIZONTAL);
  checks_[kCheckSaveHTML] = new wxCheckBox(this, kGeneralCheckIds[kCheckSaveHTML], "Save HTML");
  checks_[kCheckSavePanel] = new wxCheckBox(this, kGeneralCheckIds[kCheckSavePanel], "Save Panel");
  htmlChecks->Add(checks_[kCheckSaveHTML], 0, wxRIGHT, 12);
  htmlChecks->Add(checks_[kCheckSavePanel], 0, wxRIGHT, 12);
  htmlChecks->Add(new wxButton(this, 1188, "Set Default"), 0);
  html->Add(htmlChecks, 0, wxALL, 2);
  addSpinRow(html, "Screen Width", spins_[0]);
  addSpinRow(html, "Screen Height", spins_[1]);
  auto* image = group(this, "Output Image Options");
  auto* imageChecks = new wxBoxSizer(wxHORIZONTAL);
  checks_[kCheckAutoBlend] = new wxCheckBox(this, kGeneralCheckIds[kCheckAutoBlend], "Auto Brightness");
  checks_[kCheckAutoContrast] = new wxCheckBox(this, kGeneralCheckIds[kCheckAutoContrast], "Auto Contrast");
  imageChecks->Add(checks_[kCheckAutoBlend], 0, wxRIGHT, 12);
  imageChecks->Add(checks_[kCheckAutoContrast], 0, wxRIGHT, 12);
  imageChecks->Add(new wxButton(this, 1187, "Set Default"), 0);
  image->Add(imageChecks, 0, wxALL, 2);
  auto* formats = new wxFlexGridSizer(2, 4, 4);
  format_ = new wxChoice(this, 1194);
  alternate_ = new wxChoice(this, 1195);
  formats->Add(new wxStaticText(this, wxID_ANY, "Output Format"), 0, wxALIGN_CENTER_VERTICAL);
  formats->Add(format_, 1, wxEXPAND);
  formats->Add(new wxStaticText(this, wxID_ANY, "Alternate Format"), 0, wxALIGN_CENTER_VERTICAL);
  formats->Add(alternate_, 1, wxEXPAND);
  image->Add(formats, 0, wxALL | wxEXPAND, 2);
  addSpinRow(image, "Image Resolution", spins_[2]);
  addSpinRow(image, "Image Quality", spins_[3], 1154);
  addSpinRow(image, "Maximum Zoom", spins_[4], 1156);
  auto* run = group(this, "Execution Options");
  auto* runChecks = new wxBoxSizer(wxHORIZONTAL);
  checks_[kCheckAutoStitch] = new wxCheckBox(this, kGeneralCheckIds[kCheckAutoStitch], "Auto Stitching");
  checks_[kCheckAutoPreview] = new wxCheckBox(this, kGeneralCheckIds[kCheckAutoPreview], "Auto Preview");
  runChecks->Add(checks_[kCheckAutoStitch], 0, wxRIGHT, 12);
  runChecks->Add(checks_[kCheckAutoPreview], 0);
  run->Add(runChecks, 0, wxALL, 2);
  all->Add(html, 0, wxEXPAND | wxALL, 4);
  all->Add(image, 0, wxEXPAND | wxALL, 4);
  all->Add(run, 0, wxEXPAND | wxALL, 4);
  SetSizer(all);

  bindSpins(spins_.data(), 5);
  model_.initialise(lv::appProfile(), host.settings());
  fillChoice(format_, GeneralPageModel::formatEntries());
  fillAlternate();
  writeControls();

  for (wxCheckBox* box : checks_)
    box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      // checksChanged gets the new ticks in states while the model still has the old ones.
      // readControls overwrites the model's ticks with the new ones, so the old ones are saved
      // here and put back afterwards. Turning on "Save Panel", for example, gives a 1 for it in
      // states while model_.checks still has 0.
      const GeneralPageModel before = model_;
      int32_t states[kGeneralChecks];
      for (int i = 0; i < kGeneralChecks; ++i) states[i] = checks_[i]->GetValue() ? 1 : 0;
      readControls();
      for (int i = 0; i < kGeneralChecks; ++i) model_.checks[i] = before.checks[i];
      spinsTo(model_.spins());
      model_.checksChanged(states);
      spinsFrom(model_.spins());
      writeControls();
    });
  format_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    model_.chooseFormat(format_->GetSelection());
    // The second list depends on the format just chosen. Refilling it clears its selection, which
    // writeControls then sets again.
    fillAlternate();
    writeControls();
  });
  alternate_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { model_.chooseAlternate(alternate_->GetSelection()); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
    // The handler sits on the page and receives the clicks of its child buttons, so ids other than
    // those of the two "Set Default" buttons are passed on.
    if (e.GetId() != 1187 && e.GetId() != 1188) {
      e.Skip();
      return;
    }
    // The current entries go into the model first, so that values the defaults leave alone are not
    // lost when writeControls redraws the page.
    readControls();
    spinsTo(model_.spins());
    if (e.GetId() == 1188) model_.setHtmlDefaults();
    else model_.setImageDefaults();
    spinsFrom(model_.spins());
    fillAlternate();
    writeControls();
  });
}

// Rebuilds the second list, which leaves it without a selection, so callers run writeControls
// afterwards. The row of edit 1025 is shown or hidden as a whole, and Layout then closes or
// reopens the gap.
void CGeneralPage::fillAlternate() {
  fillChoice(alternate_, model_.alternateEntries());
  for (wxWindow* w : rowOf(1025)) w->Show(model_.zoomVisible());
  Layout();
}

void CGeneralPage::readControls() {
  readSpins(model_);
  for (int i = 0; i < kGeneralChecks; ++i) model_.checks[i] = checks_[static_cast<size_t>(i)]->GetValue() ? 1 : 0;
  model_.format = format_->GetSelection();
  model_.alternate = alternate_->GetSelection();
}

// Writes the numbers from spins_ and the rest from the model, so spinsFrom has to run first when
// the model has changed a number. While the size is not editable, the buttons and edits of rows
// 1023 and 1024 are disabled and their labels stay as they are.
void CGeneralPage::writeControls() {
  for (CSpinEdit& spin : spins_) spin.exchange(false);
  for (int i = 0; i < kGeneralChecks; ++i) checks_[static_cast<size_t>(i)]->SetValue(model_.checks[i] != 0);
  format_->SetSelection(model_.format);
  alternate_->SetSelection(model_.alternate);
  // The output size is the panel's while "Save Panel" is on.
  for (int id : {1023, 1024})
    for (wxWindow* w : rowOf(id))
      if (w != rowOf(id)[0]) w->Enable(model_.sizeEditable());
}

// Reads the controls first, so a number still being typed in a focused edit is stored too.
void CGeneralPage::Store() {
  readControls();
  model_.store(host_.settings(), lv::appProfile());
}

CAdvancedPage::CAdvancedPage(wxWindow* parent, OptionsSheetHost& host)
    : OptionPage(parent, 188), host_(host), model_(host.settings()) {
  spinsFrom(model_.spins());
  auto* all = new wxBoxSizer(wxVERTICAL);
  auto* web = group(this, "Web Params");
  auto* loading = group(this, "Loading Params");
  // The labels run parallel to kHistoryCombos: label i stands beside combo i. Entries 0 and 1 go
  // to the web group, 2 and 3 to the loading group.
  const char* labels[4] = {"HTML Title", "Home URL", "Loading Text", "Loading Image"};
  for (size_t i = 0; i < 4; ++i) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, labels[i], wxDefaultPosition, wxSize(110, -1)), 0,
             wxALIGN_CENTER_VERTICAL);
    histories_[i] = new CHistoryCombo(this, kHistoryCombos[i].id);
    row->Add(histories_[i], 1, wxEXPAND);
    (i < 2 ? web : loading)->Add(row, 0, wxEXPAND | wxALL, 2);
  }
  progress_ = new wxComboBox(this, 1210, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
  move_ = new wxChoice(this, 1211);
  auto* lists = new wxFlexGridSizer(2, 4, 4);
  lists->Add(new wxStaticText(this, wxID_ANY, "Progress Bar"), 0, wxALIGN_CENTER_VERTICAL);
  lists->Add(progress_, 1, wxEXPAND);
  lists->Add(new wxStaticText(this, wxID_ANY, "Movement Mode"), 0, wxALIGN_CENTER_VERTICAL);
  lists->Add(move_, 1, wxEXPAND);
  loading->Add(lists, 0, wxEXPAND | wxALL, 2);
  auto* initial = group(this, "Initial Params");
  addSpinRow(initial, "Initial Position", spins_[0]);
  addSpinRow(initial, "Initial Velocity", spins_[1]);
  auto* mouse = group(this, "Mouse Params");
  addSpinRow(mouse, "Mouse Sensitivity X", spins_[2]);
  addSpinRow(mouse, "Mouse Sensitivity Y", spins_[3], 1154);
  addSpinRow(mouse, "Mouse Sensitivity Z", spins_[4], 1156);
  for (wxSizer* s : {static_cast<wxSizer*>(web), static_cast<wxSizer*>(loading), static_cast<wxSizer*>(initial),
                     static_cast<wxSizer*>(mouse)})
    all->Add(s, 0, wxEXPAND | wxALL, 4);
  SetSizer(all);

  fillChoice(progress_, AdvancedPageModel::progressEntries());
  fillChoice(move_, AdvancedPageModel::moveEntries());
  bindSpins(spins_.data(), 5);
  PanoSettings& s = host.settings();
  // The table's member pointers pick each combo's string and default out of the host's settings,
  // so one loop serves four fields.
  for (size_t i = 0; i < 4; ++i)
    histories_[i]->Fill(kHistoryCombos[i].section, kHistoryCombos[i].prefix, &(s.*kHistoryCombos[i].setting),
                        s.*kHistoryCombos[i].defaultValue);
  writeControls();
}

// The four history combos are not read here; Store has them save themselves.
void CAdvancedPage::readControls() {
  readSpins(model_);
  model_.progress = progress_->GetSelection();
  model_.move = move_->GetSelection();
}

void CAdvancedPage::writeControls() {
  for (CSpinEdit& spin : spins_) spin.exchange(false);
  // The progress field accepts typed text, so it can be without a selected entry. An index of -1
  // skips the selection and leaves the field's text alone.
  if (model_.progress >= 0) progress_->SetSelection(model_.progress);
  move_->SetSelection(model_.move);
}

void CAdvancedPage::Store() {
  readControls();
  model_.store(host_.settings());
  for (CHistoryCombo* combo : histories_) combo->Save();
}

void CAdvancedPage::OnOK() {
  traceLog("OnOK\n");
  Store();
}

}  // namespace panoui
