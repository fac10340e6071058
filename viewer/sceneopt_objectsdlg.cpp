// The Objects page (dialog 148).
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "viewer/sceneopt_pages.h"

namespace {
enum : int {
  kSolid = 1006, kWireframe = 1007, kPoint = 1008, kList = 1111, kFaces = 1113, kVertices = 1115, kForced = 1116,
  kName = 1119,
};
// The position in this array is the model's Fill value, so the order must stay solid, wireframe,
// point.
constexpr int kFillIds[3] = {kSolid, kWireframe, kPoint};
}  // namespace

CObjectsPage::CObjectsPage(wxWindow* book, ObjectsPageModel& model) : ScenePage(book, kDialog), model_(model) {
  list_ = new wxListBox(this, kList, wxDefaultPosition, wxSize(160, 160));
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(readOnlyEdit(kName), 0, wxEXPAND | wxBOTTOM, 6);
  auto* info = new wxStaticBoxSizer(wxVERTICAL, this, "Info");
  info->Add(labelled("Faces", readOnlyEdit(kFaces)), 0, wxBOTTOM, 4);
  info->Add(labelled("Vertices", readOnlyEdit(kVertices)), 0);
  right->Add(info, 0, wxEXPAND | wxBOTTOM, 6);
  right->Add(checkBox(kForced, "Force Fill Mode"), 0, wxBOTTOM, 4);
  right->Add(radio(kSolid, "Solid", true), 0);
  right->Add(radio(kWireframe, "Wireframe", false), 0);
  right->Add(radio(kPoint, "Point", false), 0);
  auto* all = new wxBoxSizer(wxHORIZONTAL);
  all->Add(list_, 0, wxEXPAND | wxALL, 8);
  all->Add(right, 1, wxALL, 8);
  SetSizerAndFit(all);

  // The controls still show the previous mesh here, so TakeValues must come first:
  // SelectionChanged stores the values into that mesh before it loads the new one.
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
    TakeValues();
    model_.SelectionChanged(list_->GetSelection());
    show();
  });
  // The new forced state has to be in the model before show(), which enables the radio buttons
  // from it.
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    TakeValues();
    show();
  }, kForced);
}

void CObjectsPage::Open() {
  // Append adds to what the list holds, so this relies on Open running once, through OpenOnce.
  for (const std::string& text : model_.ListTexts()) list_->Append(wxString::FromUTF8(text.c_str()));
  model_.Open();
  show();
  disableWhenEmpty(model_.count());
}

void CObjectsPage::show() {
  const ObjectsPageModel::Values& v = model_.values;
  // Selecting from code raises no wxEVT_LISTBOX, so show() can run inside the list's own handler.
  list_->SetSelection(model_.Selection() >= 0 ? model_.Selection() : wxNOT_FOUND);
  showText(kName, v.name);
  showText(kFaces, std::to_string(v.faceCount));
  showText(kVertices, std::to_string(v.vertexCount));
  setCheck(kForced, v.forced);
  // An index outside 0 to 2 falls back to Solid and keeps the array access in range.
  setRadio(kFillIds[v.fill >= 0 && v.fill < 3 ? v.fill : 0], true);
  for (int id : kFillIds) enable(id, model_.FillEditable() && model_.Selection() >= 0);
}

bool CObjectsPage::TakeValues() {
  ObjectsPageModel::Values& v = model_.values;
  v.forced = check(kForced);
  // With no button on, fill keeps its earlier value.
  for (int i = 0; i < 3; ++i)
    if (radioOn(kFillIds[i])) v.fill = i;
  return true;
}
