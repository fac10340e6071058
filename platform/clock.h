#pragma once
// Millisecond clock in place of the multimedia timer: monotonic, 32-bit, wrapping.
// Differences are computed as unsigned 32-bit subtraction. Tests may inject a clock.
#include <cstdint>

namespace lv {
uint32_t timeGetTime();
void sleepMs(uint32_t milliseconds);

using ClockSource = uint32_t (*)();
// Replaces the clock (and makes sleepMs advance nothing but return at once when
// a test clock is set). Pass null to return to the real clock.
void setClockForTest(ClockSource source);
}  // namespace lv
