#pragma once
// Walking the node tree of a scene for the tree views: the sibling chain from a first
// node, each node's first-child chain below it, in the order a recursive walk takes.
// The links come from files, so the walk holds its own stack (no recursion whose depth
// a file chooses) and reaches each node at most once: a link back to a node already
// reached ends that chain.
#include <cstdint>
#include <utility>
#include <vector>

#include "scene/visitmarks.h"
#include "scenerecords.h"

// visit(index, node, context) -> std::pair<bool, Context>: whether to enter the node's
// children, and the context they get. A node not entered is skipped with everything
// below it; its next sibling is walked all the same.
template <class Context, class Visit>
void walkNodeChains(const node* nodes, int count, uint16_t first, Context root, Visit&& visit) {
  if (!nodes || count <= 0) return;
  VisitMarks marks;
  marks.Begin(count);
  std::vector<std::pair<uint16_t, Context>> pending{{first, root}};
  while (!pending.empty()) {
    auto [n, context] = pending.back();
    pending.pop_back();
    if (n >= count || !marks.First(n)) continue;
    const node& nd = nodes[n];
    // The next sibling waits until the node's children are done.
    if (nd.nextSibling() != kNone) pending.emplace_back(nd.nextSibling(), context);
    auto [enter, inner] = visit(n, nd, context);
    if (enter && nd.firstChild() != kNone) pending.emplace_back(nd.firstChild(), inner);
  }
}
