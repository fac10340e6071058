#pragma once
// The application thread's queue of window messages. In batch mode nothing but the
// quit message ever arrives; the viewer translates toolkit events into this queue.
#include <cstdint>
#include <deque>

#include "platform/msg.h"

class MessageQueue {
 public:
  void post(const lv::MSG& message);
  void post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // Posts WM_QUIT with the exit status as its first parameter.
  void postQuit(int exitStatus);
  // Takes the oldest message; false when none is waiting.
  bool take(lv::MSG& message);
  bool empty() const { return queue_.empty(); }

 private:
  std::deque<lv::MSG> queue_;
};
