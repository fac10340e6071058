#include "core/cycleclock.h"

int32_t cycleClock = 0;
