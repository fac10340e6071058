#pragma once
// The run loop's millisecond clock of the current idle cycle. The run loop sets it once
// per cycle; the scene stream stamps pose messages with it, so every message of one
// cycle carries the same time. It lives apart from the application object so that the
// viewer's code and the tools can link it without the program.
#include <cstdint>

extern int32_t cycleClock;
