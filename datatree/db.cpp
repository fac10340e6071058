// The process-wide tree. The module's start-up code creates its root, and every
// deliverable that links the module reaches this one object.
#include "datatree/xnode.h"

XNode DB;
