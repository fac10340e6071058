/*
 * Gives the option pages their common tools: makers of controls, and setters and getters that look
 * a control up by its window id on each call. The setters do nothing when the id has no fitting
 * control. Numbers go out through formatNumber and come back through parseNumber, while
 * digitsOnlyKeyPasses filters the typing in between. That filter sees one key at a time and would
 * pass "1.2.3", so parseNumber has the last word.
 */
#include "viewer/sceneopt_page.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clocale.h"
#include "platform/notice.h"

std::string formatNumber(float value) {
  lv::CLocaleScope cLocale;
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  // Without an 'e' the short form stands. 1000000 gives "1e+06" and is printed again as "1000000";
  // 0.00001 gives "1e-05", then "0.000010", and ends as "0.00001".
  if (!std::strchr(text, 'e')) return text;
  // The edits take digits and a point only: no exponent, also for very large or small values.
  std::snprintf(text, sizeof text, std::fabs(value) >= 1.0f ? "%.0f" : "%.6f", static_cast<double>(value));
  std::string plain = text;
  // Zeros are stripped only after a point, or "1000000" would shrink to "1". A value such as 1e-7
  // prints as "0.000000" and is cut to "0." and then to "0".
  if (plain.find('.') != std::string::npos) {
    plain.erase(plain.find_last_not_of('0') + 1);
    if (plain.back() == '.') plain.pop_back();
  }
  return plain;
}

bool parseNumber(const std::string& text, float& value) {
  lv::CLocaleScope cLocale;
  size_t begin = text.find_first_not_of(" \t"), end = text.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  const std::string number = text.substr(begin, end - begin + 1);
  // Digits with at most one point (the form the page shows): no sign, no exponent.
  if (number.find_first_not_of("0123456789.") != std::string::npos) return false;
  // Refuses a second point, and also a lone "." that has no digit.
  if (number.find('.') != number.rfind('.') || number.find_first_of("0123456789") == std::string::npos) return false;
  const float f = static_cast<float>(std::strtod(number.c_str(), nullptr));
  if (!std::isfinite(f)) return false;
  // Written only after every test has passed, so a refused text leaves the caller's value as it
  // was.
  value = f;
  return true;
}

// The keypad codes lie above WXK_START, so they have to be decided before the general test for
// moving keys, which would let them all through.
bool digitsOnlyKeyPasses(int key, bool decimalPoint) {
  // The keypad's keys that type characters count as those characters.
  if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9) return true;
  if (key == WXK_NUMPAD_DECIMAL) return decimalPoint;
  for (int typing : {WXK_NUMPAD_SPACE, WXK_NUMPAD_EQUAL, WXK_NUMPAD_MULTIPLY, WXK_NUMPAD_ADD, WXK_NUMPAD_SEPARATOR,
                     WXK_NUMPAD_SUBTRACT, WXK_NUMPAD_DIVIDE})
    if (key == typing) return false;
  if (key < 0x20 || key == 0x7f || key >= WXK_START) return true;  // editing and moving keys
  return (key >= '0' && key <= '9') || (decimalPoint && key == '.');
}

ScenePage::ScenePage(wxWindow* book, int dialogId) : wxPanel(book, dialogId) {}

wxTextCtrl* ScenePage::numberEdit(int id, bool decimalPoint) {
  auto* edit = new wxTextCtrl(this, id, "", wxDefaultPosition, wxSize(80, -1));
  // Typing lets only digits through (the point too where asked); a key with Ctrl or Alt
  // is a command (copy, paste, select all). Pasted text is checked when it is taken.
  edit->Bind(wxEVT_CHAR, [decimalPoint](wxKeyEvent& event) {
    // Skip() hands the key on to the edit; a key that is not skipped is swallowed here.
    if (event.ControlDown() || event.AltDown() || digitsOnlyKeyPasses(event.GetKeyCode(), decimalPoint))
      event.Skip();
  });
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
  // wxRB_GROUP starts a new group, and the radio buttons created after it join that group until
  // the next one starts.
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
  // ChangeValue, unlike SetValue, sends no text event, so filling an edit does not look like
  // typing.
  if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id))) edit->ChangeValue(wxString::FromUTF8(text.c_str()));
}

bool ScenePage::takeNumber(int id, float& value) {
  auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(id));
  // A page without this edit has nothing to refuse: value stays untouched and the call succeeds.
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
  // Disables the page's direct children one by one, so the panel itself stays enabled.
  for (wxWindow* child : GetChildren()) child->Disable();
}

void ScenePage::setCheck(int id, int state) {
  auto* box = dynamic_cast<wxCheckBox*>(FindWindow(id));
  if (!box) return;
  // Only a three-state box can show the mixed state; on a plain box state 2 appears as checked.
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
  // Turning one button on clears the others of its group, so a call with on false does nothing.
  if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id)); r && on) r->SetValue(true);
}

bool ScenePage::radioOn(int id) const {
  auto* r = dynamic_cast<wxRadioButton*>(FindWindow(id));
  return r && r->GetValue();
}
