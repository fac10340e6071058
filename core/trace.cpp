#include "core/trace.h"

#include <cstdarg>

// First cut: tracing stays off until a level is set; the file format comes next.
namespace {
int g_level = 0;
}

int traceLevel() { return g_level; }
void setTraceLevel(int level) { g_level = level; }

int traceLog(const char* format, ...) {
  if (g_level == 0) return 0;
  va_list args;
  va_start(args, format);
  va_end(args);
  return 0;
}
