#pragma once
// The host's tool bar as the modules reach it through its handle (LV_HANDLE_TOOLBAR):
// they send it window messages as they would to a tool bar window, of which it knows
// TB_PRESSBUTTON.
#include <cstdint>

#include "platform/msg.h"

namespace lv {

// wParam: the button's command id; lParam: non-zero (low word) to show it pressed.
constexpr uint32_t TB_PRESSBUTTON = WM_USER + 3;

class ToolbarWindow {
 public:
  virtual ~ToolbarWindow() = default;
  // Handles the message at once, as SendMessage does; non-zero when it was understood.
  virtual intptr_t sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace lv
