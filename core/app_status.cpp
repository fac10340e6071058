#include "core/app_status.h"

#include <cstdio>

void ConsoleStatusWindow::setText(const std::string& text) {
  if (text.empty()) return;
  std::fputs(text.c_str(), stdout);
  if (text.back() != '\n') std::fputc('\n', stdout);
  std::fflush(stdout);
}
