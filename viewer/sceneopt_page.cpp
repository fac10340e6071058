#include "viewer/sceneopt_page.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/clocale.h"
#include "platform/notice.h"

std::string formatNumber(float value) {
  lv::CLocaleScope cLocale;
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

bool parseNumber(const std::string& text, float& value) {
  lv::CLocaleScope cLocale;
  const char* begin = text.c_str();
  char* end = nullptr;
  const double parsed = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return false;
  const float f = static_cast<float>(parsed);
  if (!std::isfinite(f)) return false;
  value = f;
  return true;
}

ScenePage::ScenePage(wxWindow* book, int dialogId) : wxPanel(book, dialogId) {}

wxTextCtrl* ScenePage::numberEdit(int id) {
  auto* edit = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(80, -1));
  edit->SetValidator(wxTextValidator(wxFILTER_NUMERIC));
  return edit;
}

wxTextCtrl* ScenePage::readOnlyEdit(int id) {
  return new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(120, -1), wxTE_READONLY);
}

wxCheckBox* ScenePage::checkBox(int id, const char* caption, bool threeState) {
  return new wxCheckBox(this, id, caption, wxDefaultPosition, wxDefaultSize,
                        threeState ? wxCHK_3STATE : wxCHK_2STATE);
}

wxRadioButton* ScenePage::radio(int id, const char* caption, bool firstOfGroup) {
  return new wxRadioButton(this, id, caption, wxDefaultPosition, wxDefaultSize, firstOfGroup ? wxRB_GROUP : 0);
}

wxButton* ScenePage::button(int id, const char* caption) { return new wxButton(this, id, caption); }

wxSizer* ScenePage::labelled(const char* caption, wxWindow* control) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_ANY, caption), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(control, 0, wxALIGN_CENTER_VERTICAL);
  return row;
}

void ScenePage::showNumber(int id, float value) { showText(id, formatNumber(value)); }

void ScenePage::showText(int id, const std::string& text) {
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) edit->ChangeValue(wxString::FromUTF8(text.c_str()));
}

bool ScenePage::takeNumber(int id, float& value) {
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
  if (!edit) return true;
  if (parseNumber(edit->GetValue().utf8_string(), value)) return true;
  edit->SetFocus();
  lv::messageBox("Please enter a number.", "Scene Options", lv::MB_OK | lv::MB_ICONWARNING);
  return false;
}

void ScenePage::enable(int id, bool on) {
  if (wxWindow* w = FindWindow(id)) w->Enable(on);
}

void ScenePage::disableWhenEmpty(int count) {
  if (count > 0) return;
  for (wxWindow* child : GetChildren()) child->Disable();
}

void ScenePage::setCheck(int id, int state) {
  auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
  if (!box) return;
  if (box->Is3State())
    box->Set3StateValue(state == 2 ? wxCHK_UNDETERMINED : state ? wxCHK_CHECKED : wxCHK_UNCHECKED);
  else
    box->SetValue(state != 0);
}

int ScenePage::check(int id) const {
  auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
  if (!box) return 0;
  if (box->Is3State()) {
    const wxCheckBoxState s = box->Get3StateValue();
    return s == wxCHK_UNDETERMINED ? 2 : s == wxCHK_CHECKED ? 1 : 0;
  }
  return box->GetValue() ? 1 : 0;
}

void ScenePage::setRadio(int id, bool on) {
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id)); r && on) r->SetValue(true);
}

bool ScenePage::radioOn(int id) const {
  auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id));
  return r && r->GetValue();
}
