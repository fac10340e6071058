#pragma once
// CBitButton: a bitmap port that acts as a button. Frame 0 of its material shows it
// released, frame 1 pressed; a click posts WM_COMMAND with its command id to the main
// frame.
#include "viewer/bitport.h"

class CBitButton : public CBitPort {
 public:
  CBitButton() = default;

  void OnLButtonDown() override;
  void OnLButtonUp() override;
  // "BitButton '<name>', Pressed(<p>), Enabled(<e>)"
  void Info(std::string& text) override;
  // 10. Posts the command (nothing for command id 0).
  virtual void Click();

  int commandId = 0;
  int pressed = 0;
  int enabled = 1;

 private:
  void ShowPressed();
};
