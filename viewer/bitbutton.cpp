// CBitButton: pressed and released frames, and the command a click posts.
#include "viewer/bitbutton.h"

#include "core/trace.h"
#include "irender.h"

void CBitButton::OnLButtonDown() {
  if (pressed || !enabled) return;
  pressed = 1;
  ShowPressed();
}

void CBitButton::OnLButtonUp() {
  if (!pressed || !enabled) return;
  pressed = 0;
  ShowPressed();
  Click();
}

void CBitButton::ShowPressed() {
  if (!engine_) return;
  if (engine_->SetMaterialFrame(group_, pressed ? 1 : 0, 0)) {
    const std::string* text = engine_->GetErrorText();
    traceLog("BitButton '%s': %s\n", name_.c_str(), text ? text->c_str() : "");
  }
}

void CBitButton::Click() {
  if (commandId == 0) return;
  // The main frame owns the view that holds the button: the command goes to it.
  if (PortParent* p = parent()) p->postToFrame(lv::WM_COMMAND, static_cast<uintptr_t>(commandId), 0);
}

void CBitButton::Info(std::string& text) {
  text = "BitButton '" + name_ + "', Pressed(" + std::to_string(pressed) + "), Enabled(" + std::to_string(enabled) + ")";
}
