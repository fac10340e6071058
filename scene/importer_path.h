#pragma once
// Names that span several path components: a node or material name may contain
// dots, so it is every component between the group word and the attribute.
#include <string>

#include "bus.h"

// Absolute components [from, to) joined with "."; "" when the range is empty.
inline std::string joinComponents(MessagePath& path, int from, int to) {
  std::string name;
  for (int i = from; i < to; ++i) {
    if (i > from) name += '.';
    name += path.getComponent(i, 1);
  }
  return name;
}
