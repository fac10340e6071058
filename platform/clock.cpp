#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace lv {
namespace {
ClockSource g_testClock = nullptr;
}

uint32_t timeGetTime() {
  if (g_testClock) return g_testClock();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void sleepMs(uint32_t milliseconds) {
  if (g_testClock || milliseconds == 0) return;
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void setClockForTest(ClockSource source) { g_testClock = source; }
}  // namespace lv
