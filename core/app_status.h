#pragma once
// The start-up status window. Batch mode has no window: its status window is
// standard output, one line per text. The viewer replaces it by a real popup.
#include <string>

class StatusWindow {
 public:
  virtual ~StatusWindow() = default;
  virtual void setText(const std::string& text) = 0;
  virtual void hide() {}
};

// Prints each text to standard output (batch mode, and interactive mode until the
// viewer brings its popup).
class ConsoleStatusWindow : public StatusWindow {
 public:
  void setText(const std::string& text) override;
};
