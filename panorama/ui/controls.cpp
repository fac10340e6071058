#include "panorama/ui/controls.h"

#include <wx/msgdlg.h>

#include "platform/profile.h"

namespace panoui {

ToolkitRepeatTimer::ToolkitRepeatTimer(RepeatStepper*& stepper) : stepper_(stepper), timer_(this, RepeatStepper::kTimerId) {
  Bind(wxEVT_TIMER, &ToolkitRepeatTimer::onTimer, this);
}

void ToolkitRepeatTimer::start(int, int milliseconds) { timer_.StartOnce(milliseconds); }
void ToolkitRepeatTimer::stop(int) { timer_.Stop(); }

void ToolkitRepeatTimer::onTimer(wxTimerEvent&) {
  if (stepper_) stepper_->tick();
}

CRepeatButton::CRepeatButton(wxWindow* parent, int id, float step, RepeatTimer* timer)
    : wxButton(parent, id, step < 0 ? "<" : ">", wxDefaultPosition, wxSize(28, -1), wxBU_EXACTFIT) {
  if (!timer) {
    ownTimer_ = std::make_unique<ToolkitRepeatTimer>(stepperLink_);
    timer = ownTimer_.get();
  }
  stepper_ = std::make_unique<RepeatStepper>(step, *timer);
  stepperLink_ = stepper_.get();
  Bind(wxEVT_LEFT_DOWN, &CRepeatButton::onDown, this);
  Bind(wxEVT_LEFT_UP, &CRepeatButton::onUp, this);
}

void CRepeatButton::onDown(wxMouseEvent& event) {
  stepper_->pressed();
  event.Skip();
}

void CRepeatButton::onUp(wxMouseEvent& event) {
  stepper_->released();
  event.Skip();
}

bool CSpinEdit::bind(wxWindow* parent, ControlPage* page) {
  edit_ = dynamic_cast<wxTextCtrl*>(parent->FindWindow(spin.editId));
  auto* left = dynamic_cast<CRepeatButton*>(parent->FindWindow(spin.leftId));
  auto* right = dynamic_cast<CRepeatButton*>(parent->FindWindow(spin.rightId));
  if (left) left->stepper().setOwner(&spin, page);
  if (right) right->stepper().setOwner(&spin, page);
  return edit_ && left && right;
}

void CSpinEdit::Set(float value, int editId, int leftId, int rightId, float minimum, float maximum) {
  spin.set(value, editId, leftId, rightId, minimum, maximum);
}

bool CSpinEdit::exchange(bool save) {
  if (!edit_) return false;
  if (!save) {
    edit_->ChangeValue(wxString::FromUTF8(spinText(spin.value)));
    return true;
  }
  const std::optional<float> typed = parseSpinText(edit_->GetValue().utf8_string());
  if (!typed) {
    wxMessageBox("Please enter a number.", "Lumivex", wxOK | wxICON_EXCLAMATION,
                 edit_->GetParent());
    edit_->SetFocus();
    return false;
  }
  spin.value = *typed;
  return true;
}

CHistoryCombo::CHistoryCombo(wxWindow* parent, int id)
    : wxComboBox(parent, id, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN) {}

void CHistoryCombo::Fill(const std::string& section, const std::string& prefix, std::string* bound,
                         const std::string& defaultValue) {
  Clear();
  const std::vector<std::string> list = logic_.fill(lv::appProfile(), section, prefix, bound, defaultValue);
  for (const std::string& text : list) Append(wxString::FromUTF8(text));
  if (bound) ChangeValue(wxString::FromUTF8(*bound));
}

void CHistoryCombo::Save() { logic_.save(lv::appProfile(), GetValue().utf8_string(), comboTexts(*this)); }

std::vector<std::string> comboTexts(const wxComboBox& combo) {
  std::vector<std::string> texts;
  for (unsigned i = 0; i < combo.GetCount(); ++i) texts.push_back(combo.GetString(i).utf8_string());
  return texts;
}

}  // namespace panoui
