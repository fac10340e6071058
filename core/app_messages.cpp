#include "core/app_messages.h"

#include "platform/clock.h"

void MessageQueue::post(const lv::MSG& message) { queue_.push_back(message); }

void MessageQueue::post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  lv::MSG msg{};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = lv::timeGetTime();
  post(msg);
}

void MessageQueue::postQuit(int exitStatus) {
  post(lv::WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(exitStatus)));
}

bool MessageQueue::take(lv::MSG& message) {
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  return true;
}
