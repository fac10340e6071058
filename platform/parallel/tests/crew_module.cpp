// A module that runs crew steps, for the test that unloads it right after: the crew's
// helpers run this module's own copy of the crew's code.
#include <atomic>

#include "platform/parallel/spincrew.h"

extern "C" __attribute__((visibility("default"))) int crewModuleRunSteps(int steps) {
  std::atomic<int> pieces{0};
  for (int step = 0; step < steps; ++step) lv::crewFor(4, 4, [&](int) { pieces.fetch_add(1); });
  return pieces.load();
}
