#pragma once
// The shared controls of the module's dialogs and option pages: CRepeatButton (an arrow
// button that repeats while held), CSpinEdit (a number edit between two of them) and
// CHistoryCombo (a combo box remembering earlier texts in the profile). Their logic is
// in spinlogic.h and historylogic.h; this is the toolkit side.
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "panorama/ui/historylogic.h"
#include "panorama/ui/spinlogic.h"

namespace panoui {

// The repeat timer as a toolkit timer: its ticks go to the stepper.
class ToolkitRepeatTimer final : public wxEvtHandler, public RepeatTimer {
 public:
  explicit ToolkitRepeatTimer(RepeatStepper*& stepper);
  void start(int id, int milliseconds) override;
  void stop(int id) override;

 private:
  void onTimer(wxTimerEvent&);
  RepeatStepper*& stepper_;
  wxTimer timer_;
};

class CRepeatButton final : public wxButton {
 public:
  // step -1 for "<", +1 for ">", which is all the button shows; timer null: the
  // button's own toolkit timer.
  CRepeatButton(wxWindow* parent, int id, float step, RepeatTimer* timer = nullptr);
  RepeatStepper& stepper() { return *stepper_; }

 private:
  void onDown(wxMouseEvent& event);
  void onUp(wxMouseEvent& event);
  RepeatStepper* stepperLink_ = nullptr;
  std::unique_ptr<ToolkitRepeatTimer> ownTimer_;
  std::unique_ptr<RepeatStepper> stepper_;
};

// Groups one edit of its dialog and the two buttons beside it; the number lives here.
class CSpinEdit {
 public:
  // Binds the controls with the ids Set stored, inside parent; page reads and writes
  // every control of the dialog around each step.
  bool bind(wxWindow* parent, ControlPage* page);
  void Set(float value, int editId, int leftId, int rightId, float minimum, float maximum);
  // save false: the value into the edit; true: the edit's text into the value (text that
  // is no number is refused with a message and false).
  bool exchange(bool save);

  SpinValue spin;

 private:
  wxTextCtrl* edit_ = nullptr;
};

class CHistoryCombo final : public wxComboBox {
 public:
  CHistoryCombo(wxWindow* parent, int id);
  void Fill(const std::string& section, const std::string& prefix, std::string* bound, const std::string& defaultValue);
  void Save();

 private:
  HistoryLogic logic_;
};

// The combo's entries as texts.
std::vector<std::string> comboTexts(const wxComboBox& combo);

}  // namespace panoui
