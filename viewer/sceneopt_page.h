#pragma once
// What the four toolkit pages of "Scene Options" share: a panel with the dialog's id that
// fills its controls the first time it is shown, and the exchange of numbers with its
// edits (a text that is not a finite number is refused and keeps the page open).
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <string>

#include "viewer/sceneopt_selection.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxSizer;

class ScenePage : public wxPanel {
 public:
  ScenePage(wxWindow* book, int dialogId);
  // The first showing: the controls take the model's values.
  virtual void Open() = 0;
  // The controls' values into the model; false (with a message) when an edit holds no number.
  virtual bool TakeValues() = 0;
  bool opened() const { return opened_; }
  void OpenOnce() {
    if (opened_) return;
    opened_ = true;
    Open();
  }

 protected:
  // A digits-only edit: typing passes digits alone, and the point too with decimalPoint.
  wxTextCtrl* numberEdit(int id, bool decimalPoint = false);
  wxTextCtrl* readOnlyEdit(int id);
  wxCheckBox* checkBox(int id, const char* caption, bool threeState = false);
  wxRadioButton* radio(int id, const char* caption, bool firstOfGroup);
  wxButton* button(int id, const char* caption);
  // A caption beside a control, in a row.
  wxSizer* labelled(const char* caption, wxWindow* control);
  void showNumber(int id, float value);
  void showText(int id, const std::string& text);
  // The edit's number into value; false (the edit in focus, a message shown) otherwise.
  bool takeNumber(int id, float& value);
  void enable(int id, bool on);
  // An absent or empty record array gives an empty page that takes no input.
  void disableWhenEmpty(int count);
  void setCheck(int id, int state);  // 0, 1 or 2 (mixed)
  int check(int id) const;
  void setRadio(int id, bool on);
  bool radioOn(int id) const;

 private:
  bool opened_ = false;
};

// "%g" with six digits in the C locale, as the edits show numbers; written out without
// an exponent where "%g" would use one.
std::string formatNumber(float value);
// Digits with at most one point, finite, nothing else (blanks aside); false otherwise:
// a sign or an exponent is refused.
bool parseNumber(const std::string& text, float& value);
// Whether a typed character reaches a digits-only edit: digits, the point when asked
// for, and the keys that edit and move.
bool digitsOnlyKeyPasses(int key, bool decimalPoint);
