#pragma once
// Writing a node's subtree in the text format.
#include <string>

#include "datatree/ixnode.h"

namespace xnode {

// The subtree of node: one "name = value" line per node with a value, blocks in
// braces for children, single-child chains without values collapsed into one dotted
// name, "\r\n" line ends, one blank of indent per level.
std::string dumpTree(const IXNode& node);

}  // namespace xnode
