/*
 * Hooks an event filter into the toolkit that passes top-level windows to translateDialog at their
 * init-dialog event and lets each event continue.
 */
#include "datatree/lang/ui/langfilter.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

#include <memory>

#include "datatree/lang/ui/langwindows.h"

namespace {

class DialogTranslationFilter final : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() != wxEVT_INIT_DIALOG) return Event_Skip;
    wxWindow* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (window && window->IsTopLevel()) translateDialog(window);
    return Event_Skip;
  }
};

std::unique_ptr<DialogTranslationFilter> g_filter;

}  // namespace

void installDialogTranslation() {
  if (g_filter) return;
  g_filter = std::make_unique<DialogTranslationFilter>();
  wxEvtHandler::AddFilter(g_filter.get());
}

void removeDialogTranslation() {
  if (!g_filter) return;
  // The toolkit holds only a raw pointer, so the filter is unregistered before it is destroyed.
  wxEvtHandler::RemoveFilter(g_filter.get());
  g_filter.reset();
}
