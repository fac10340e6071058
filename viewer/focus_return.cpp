#include "viewer/focus_return.h"

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

namespace {

bool programHasKeyboard() {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window); top && top->IsActive()) return true;
  return false;
}

class FocusReturn final : public wxEventFilter, public wxModalDialogHook {
 public:
  FocusReturn(wxWindow* frame, wxWindow* home) : frame_(frame), home_(home) {}

  // Modal dialogs (our own and the toolkit's native boxes, which send no window events):
  // the owner takes the keyboard back when the program had it as the dialog opened.
  int Enter(wxDialog* dialog) override {
    modal_.push_back(Open{dialog, programHasKeyboard()});
    return wxID_NONE;
  }

  void Exit(wxDialog* dialog) override {
    for (size_t i = modal_.size(); i-- > 0;) {
      if (modal_[i].dialog.get() != dialog) continue;
      const bool hadKeyboard = modal_[i].hadKeyboard;
      modal_.erase(modal_.begin() + static_cast<std::ptrdiff_t>(i));
      if (hadKeyboard) giveBack(ownerOf(dialog));
      return;
    }
  }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_IDLE) {
      if (event.GetEventObject() == frame_.get()) keepKeyboardHome();
      return Event_Skip;
    }
    // Modeless windows (the Options sheet): hidden or destroyed while active.
    if (type != wxEVT_DESTROY && type != wxEVT_SHOW) return Event_Skip;
    auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
    if (!window || window == frame_.get()) return Event_Skip;
    if (type == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown()) return Event_Skip;
    if (window->IsActive()) giveBack(ownerOf(window));
    return Event_Skip;
  }

 private:
  struct Open {
    wxWeakRef<wxDialog> dialog;
    bool hadKeyboard;
  };

  // The modal dialog still open beneath the closed one, else the shown top-level window
  // the closed one belongs to, else the frame.
  wxWindow* ownerOf(wxWindow* closed) const {
    for (size_t i = modal_.size(); i-- > 0;)
      if (modal_[i].dialog && modal_[i].dialog.get() != closed) return modal_[i].dialog.get();
    wxWindow* parent = closed->GetParent();
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (top && top != closed && top->IsShown()) return top;
    return frame_.get();
  }

  // At once, before the program opens anything else (the scan dialog follows the device
  // list): a window shown later must stay above the owner.
  static void giveBack(wxWindow* owner) {
    if (!owner || !owner->IsShown()) return;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(owner)) top->Raise();
  }

  // A frame that was disabled meanwhile (the scan's progress box disables every other
  // window) keeps the keyboard but no window inside it does, and the toolkit then drops
  // every key: while the frame is active and nothing in it has the focus, the view takes it.
  void keepKeyboardHome() {
    auto* frame = dynamic_cast<wxTopLevelWindow*>(frame_.get());
    if (!frame || !home_ || !frame->IsActive() || !frame->IsEnabled() || wxWindow::FindFocus()) return;
    if (home_->IsShownOnScreen()) home_->SetFocus();
  }

  wxWeakRef<wxWindow> frame_;
  wxWeakRef<wxWindow> home_;
  std::vector<Open> modal_;
};

std::unique_ptr<FocusReturn> g_focusReturn;

}  // namespace

void installFocusReturn(wxWindow* frame, wxWindow* keyboardHome) {
  removeFocusReturn();
  g_focusReturn = std::make_unique<FocusReturn>(frame, keyboardHome);
  wxEvtHandler::AddFilter(g_focusReturn.get());
  g_focusReturn->Register();
}

void removeFocusReturn() {
  if (!g_focusReturn) return;
  g_focusReturn->Unregister();
  wxEvtHandler::RemoveFilter(g_focusReturn.get());
  g_focusReturn.reset();
}
