// The Cameras page (dialog 6002).
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "viewer/sceneopt_pages.h"

namespace {
enum : int {
  kList = 1111, kName = 1112, kSetCurrent = 1113, kFov = 1114, kNear = 1115, kUnused1 = 1116, kNearAuto = 1117,
  kUnused2 = 1118, kNearManual = 1120, kFarAuto = 1121, kFarManual = 1122, kFar = 1123, kFogNear = 1133,
  kFogFar = 1136,
};
}  // namespace

// Builds the controls and connects them to the model. The handlers for the list and the mode
// buttons follow one pattern: TakeValues reads the controls into model_.values, the model acts on
// them, and show() writes the result back, so that corrections made by the model become visible.
CCamerasPage::CCamerasPage(wxWindow* book, CamerasPageModel& model) : ScenePage(book, kDialog), model_(model) {
  list_ = new wxListBox(this, kList, wxDefaultPosition, wxSize(160, 160));
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(readOnlyEdit(kName), 0, wxEXPAND | wxBOTTOM, 4);
  right->Add(button(kSetCurrent, "Set in Current Viewport"), 0, wxEXPAND | wxBOTTOM, 8);
  right->Add(labelled("FOV,  grad", numberEdit(kFov)), 0, wxBOTTOM, 8);
  // Both clip planes have the same row of Auto, Manual and a number, so the loop below needs only
  // their labels and control ids.
  const struct {
    const char* label;
    int automatic, manual, edit;
  } planes[] = {{"Near Clip Plane :", kNearAuto, kNearManual, kNear}, {"Far Clip Plane :", kFarAuto, kFarManual, kFar}};
  for (const auto& p : planes) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(radio(p.automatic, "Auto", true), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(radio(p.manual, "Manual", false), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(numberEdit(p.edit), 0, wxALIGN_CENTER_VERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, p.label), 0, wxBOTTOM, 2);
    right->Add(row, 0, wxBOTTOM, 6);
  }
  auto* fog = new wxStaticBoxSizer(wxHORIZONTAL, this, "Fog Range :");
  fog->Add(labelled("Near", numberEdit(kFogNear)), 0, wxRIGHT, 6);
  fog->Add(labelled("Far", numberEdit(kFogFar)), 0);
  right->Add(fog, 0, wxBOTTOM, 6);
  auto* unused = new wxBoxSizer(wxHORIZONTAL);
  for (int id : {kUnused1, kUnused2}) {
    wxTextCtrl* edit = readOnlyEdit(id);
    edit->Disable();
    unused->Add(edit, 0, wxRIGHT, 4);
  }
  right->Add(unused, 0);
  auto* all = new wxBoxSizer(wxHORIZONTAL);
  all->Add(list_, 0, wxEXPAND | wxALL, 8);
  all->Add(right, 1, wxALL, 8);
  SetSizerAndFit(all);

  // When this event arrives the list already has the new row selected, while the model still names
  // the old camera. The numbers in the controls are therefore taken for the old camera first. If
  // one of them is refused, the list is moved back to the old row and the camera shown does not
  // change.
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    if (!TakeValues()) {
      list_->SetSelection(model_.Selection());
      return;
    }
    model_.SelectionChanged(list_->GetSelection());
    show();
  });
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { setCurrent(); });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { setCurrent(); }, kSetCurrent);
  for (int id : {kNearAuto, kNearManual, kFarAuto, kFarManual})
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      // A mode change runs the checks at once, so a far distance below the near one is raised as
      // soon as both are Manual. If a number is refused, show() puts back the model's values, the
      // old mode among them.
      if (TakeValues()) model_.CheckValues();
      show();
    }, id);
}

void CCamerasPage::Open() {
  // The rows must exist before show() selects one of them.
  for (const std::string& text : model_.ListTexts()) list_->Append(wxString::FromUTF8(text.c_str()));
  model_.Open();
  show();
  disableWhenEmpty(model_.count());
}

void CCamerasPage::show() {
  const CamerasPageModel::Values& v = model_.values;
  list_->SetSelection(model_.Selection() >= 0 ? model_.Selection() : wxNOT_FOUND);
  showText(kName, v.name);
  showNumber(kFov, v.fov);
  showNumber(kNear, v.nearDistance);
  showNumber(kFar, v.farDistance);
  showNumber(kFogNear, v.fogNear);
  showNumber(kFogFar, v.fogFar);
  // A mode other than 1 shows as Auto, including the -1 that values start with.
  setRadio(v.nearMode == 1 ? kNearManual : kNearAuto, true);
  setRadio(v.farMode == 1 ? kFarManual : kFarAuto, true);
  enable(kNear, model_.NearEditable());
  enable(kFar, model_.FarEditable());
}

bool CCamerasPage::TakeValues() {
  CamerasPageModel::Values& v = model_.values;
  // With no camera shown there is nothing to read, and true lets the caller go on.
  if (model_.Selection() < 0) return true;
  // The numbers go into locals first. If the far distance is refused after the field of view was
  // accepted, values keeps all its old contents instead of a mixture.
  float fov = v.fov, nearValue = v.nearDistance, farValue = v.farDistance, fogNear = v.fogNear, fogFar = v.fogFar;
  if (!takeNumber(kFov, fov) || !takeNumber(kNear, nearValue) || !takeNumber(kFar, farValue) ||
      !takeNumber(kFogNear, fogNear) || !takeNumber(kFogFar, fogFar))
    return false;
  v.fov = fov, v.nearDistance = nearValue, v.farDistance = farValue, v.fogNear = fogNear, v.fogFar = fogFar;
  v.nearMode = radioOn(kNearManual) ? 1 : 0;
  v.farMode = radioOn(kFarManual) ? 1 : 0;
  return true;
}

void CCamerasPage::setCurrent() {
  // Only the rows whose mark changed are rewritten, at most two. The selection is then set again,
  // so that it stays on the shown camera whatever rewriting does to it.
  for (int index : model_.SetCurrent()) list_->SetString(static_cast<unsigned>(index), model_.ListText(index));
  if (model_.Selection() >= 0) list_->SetSelection(model_.Selection());
}
