// A test module with its own compiled copy of the trace log and the clock, as the
// engine modules have: its level and clock are not the program's.
#include <cstdint>

#include "core/trace.h"
#include "platform/clock.h"

namespace {
uint32_t g_now = 0;
uint32_t fakeClock() { return g_now; }
}  // namespace

extern "C" __attribute__((visibility("default"))) void traceModuleSetClock(uint32_t now) {
  g_now = now;
  lv::setClockForTest(fakeClock);
}
extern "C" __attribute__((visibility("default"))) void traceModuleSetLevel(int level) { setTraceLevel(level); }
extern "C" __attribute__((visibility("default"))) int traceModuleLevel() { return traceLevel(); }
extern "C" __attribute__((visibility("default"))) void traceModuleLog(const char* text) { traceLog("%s", text); }
