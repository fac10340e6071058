#include "viewer/app_events.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <memory>

#include "core/app_messages.h"
#include "core/app_toolkit.h"
#include "platform/clock.h"
#include "viewer/view_keys.h"
#include "viewer/view_window.h"

namespace {

intptr_t pointParameter(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}

uintptr_t mouseKeys(const wxMouseState& state) {
  uintptr_t keys = 0;
  if (state.LeftIsDown()) keys |= lv::MK_LBUTTON;
  if (state.RightIsDown()) keys |= lv::MK_RBUTTON;
  if (state.MiddleIsDown()) keys |= lv::MK_MBUTTON;
  if (state.ShiftDown()) keys |= lv::MK_SHIFT;
  if (state.ControlDown()) keys |= lv::MK_CONTROL;
  return keys;
}

uint32_t mouseMessage(const wxEventType type) {
  if (type == wxEVT_MOTION) return lv::WM_MOUSEMOVE;
  if (type == wxEVT_LEFT_DOWN) return lv::WM_LBUTTONDOWN;
  if (type == wxEVT_LEFT_UP) return lv::WM_LBUTTONUP;
  if (type == wxEVT_LEFT_DCLICK) return lv::WM_LBUTTONDBLCLK;
  if (type == wxEVT_RIGHT_DOWN) return lv::WM_RBUTTONDOWN;
  if (type == wxEVT_RIGHT_UP) return lv::WM_RBUTTONUP;
  if (type == wxEVT_RIGHT_DCLICK) return lv::WM_RBUTTONDBLCLK;
  if (type == wxEVT_MIDDLE_DOWN) return lv::WM_MBUTTONDOWN;
  if (type == wxEVT_MIDDLE_UP) return lv::WM_MBUTTONUP;
  if (type == wxEVT_MOUSEWHEEL) return lv::WM_MOUSEWHEEL;
  return 0;
}

class MessageFilter final : public wxEventFilter {
 public:
  MessageFilter(MessageQueue& queue, uint32_t (*viewHandle)()) : queue_(queue), viewHandle_(viewHandle) {}

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (!applicationLoopDispatching()) {
      // A modifier let go while a modal dialog runs (Ctrl after Ctrl+S opened the save
      // prompt) still reaches the view: else it counts the key as held ever after and
      // takes no plain key or Alt+key again.
      if (type == wxEVT_KEY_UP && isModifier(static_cast<wxKeyEvent&>(event)))
        queueKey(static_cast<wxKeyEvent&>(event), false);
      return Event_Skip;
    }
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP) {
      queueKey(static_cast<wxKeyEvent&>(event), type == wxEVT_KEY_DOWN);
    } else if (uint32_t message = mouseMessage(type)) {
      queueMouse(static_cast<wxMouseEvent&>(event), message);
    } else if (type == wxEVT_MENU) {
      queue(lv::WM_COMMAND, static_cast<uintptr_t>(static_cast<uint16_t>(event.GetId())), 0);
    }
    return Event_Skip;
  }

  void queue(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    lv::MSG msg{};
    msg.hwnd = viewHandle_ ? viewHandle_() : 0;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = lv::timeGetTime();
    wxPoint pointer = wxGetMousePosition();
    msg.pt = lv::POINT{pointer.x, pointer.y};
    queue_.post(msg);
  }

 private:
  static bool isModifier(const wxKeyEvent& event) {
    const uint32_t key = virtualKeyOf(event.GetKeyCode());
    return key == lv::VK_CONTROL || key == lv::VK_SHIFT || key == lv::VK_MENU;
  }

  void queueKey(const wxKeyEvent& event, bool down) {
    uint32_t key = virtualKeyOf(event.GetKeyCode());
    if (key == 0) return;
    // Keys held with Alt are system keys, as Alt+X is.
    uint32_t message = event.AltDown() && key != lv::VK_MENU ? (down ? lv::WM_SYSKEYDOWN : lv::WM_SYSKEYUP)
                                                              : (down ? lv::WM_KEYDOWN : lv::WM_KEYUP);
    queue(message, key, down ? 1 : static_cast<intptr_t>(0xC0000001u));
  }

  void queueMouse(const wxMouseEvent& event, uint32_t message) {
    // Only the view's own mouse events: the ports live in it.
    auto* window = dynamic_cast<ViewWindow*>(static_cast<wxWindow*>(event.GetEventObject()));
    if (!window) return;
    uintptr_t keys = mouseKeys(event);
    if (message == lv::WM_MOUSEWHEEL)
      keys |= static_cast<uintptr_t>(static_cast<uint16_t>(event.GetWheelRotation())) << 16;
    queue(message, keys, pointParameter(event.GetX(), event.GetY()));
  }

  MessageQueue& queue_;
  uint32_t (*viewHandle_)();
};

std::unique_ptr<MessageFilter> g_filter;

}  // namespace

void installEventFilter(MessageQueue& queue, uint32_t (*viewHandle)()) {
  removeEventFilter();
  g_filter = std::make_unique<MessageFilter>(queue, viewHandle);
  wxEvtHandler::AddFilter(g_filter.get());
}

void postThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (g_filter) g_filter->queue(message, wParam, lParam);
}

void removeEventFilter() {
  if (!g_filter) return;
  wxEvtHandler::RemoveFilter(g_filter.get());
  g_filter.reset();
}
