// The toolkit seam of a program that has no toolkit (the batch program): nothing starts,
// nothing is ever dispatched, and there are no monitors. An interactive start of such a
// program ends as one without a display does.
#include "core/app_toolkit.h"

bool initToolkit() { return false; }
void exitToolkit() {}
bool toolkitStarted() { return false; }
DisplayInfo primaryDisplay() { return DisplayInfo{}; }
bool dispatchToolkitEvent() { return false; }
void runToolkitIdle() {}
bool applicationLoopDispatching() { return false; }
