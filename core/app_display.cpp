// Whether a window could open at all: the environment names a display. Toolkit-free, so
// that the batch program decides without loading the toolkit.
#include <cstdlib>

#include "core/app_toolkit.h"

bool displayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}
