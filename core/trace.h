#pragma once
// The one logging function of every deliverable. Each deliverable compiles its own
// copy and keeps its own level; all of them append to the same trace file.
#include <cstdint>

int traceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Level thresholds used by callers: > 0 log, > 1 window messages, > 2 bus paths.
int traceLevel();
void setTraceLevel(int level);
