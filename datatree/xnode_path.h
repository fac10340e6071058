#pragma once
// Dotted paths: splitting a path into steps and looking a node up along them.
#include <string_view>

#include "datatree/ixnode.h"

namespace xnode {

// One step of a path: up to the parent, to the topmost ancestor, into a named child,
// or the end of the path.
struct PathStep {
  enum Kind { End, Parent, Top, Child } kind;
  std::string_view name;  // for Child
};

// Takes the next step off the front of rest. Leading blanks are skipped; a component
// that opens a quote closed later in the text runs from the quote to the first "."
// after the closing quote (so it may hold dots), any other to the first ".". The "."
// behind a component is taken with it. Components are never tested for emptiness:
// "a..b" is a, up, b.
PathStep nextPathStep(std::string_view& rest);

// The node at path from node, creating what is missing. An empty path gives node;
// stepping up from a root ends the lookup at the root.
IXNode* lookupPath(IXNode* node, std::string_view path, ChildMatch match);

}  // namespace xnode
