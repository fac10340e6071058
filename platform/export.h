#pragma once
// Symbols that must exist once per process (the handle table) are exported from the
// program with default visibility; everything else is hidden inside its deliverable.
#define LV_EXPORT __attribute__((visibility("default")))
