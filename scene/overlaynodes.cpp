// MarkSpecialNodes: overlay subtrees (names beginning ">>" or "<<") are drawn with their
// own projection and render flag 8.
#include <cstring>
#include <utility>
#include <vector>

#include "scene/dsktbl.h"

namespace {
bool isMeshDummyOrStrip(const node& n) {
  const uint8_t type = n.type();
  if (type == kNodeObject || type == kNodeObject2) return n.typeIndex() != kNone;
  return type == kNodeDummy || type == kNodeStrip || type == kNodeDummy2;
}

bool hasOverlayName(const node& n) {
  const std::string name = n.name();
  return name.rfind(">>", 0) == 0 || name.rfind("<<", 0) == 0;
}

// Each node's mark depends only on its own name and type and on its parent chain's flag,
// so the walk keeps pending child chains on a stack instead of recursing (trees from files
// may be deep) and visits every node once (a malformed tree may hold cycles).
void walkChains(node* nodes, uint32_t count, uint16_t first, int inherited) {
  std::vector<bool> seen(count, false);
  std::vector<std::pair<uint16_t, int>> pending{{first, inherited}};
  while (!pending.empty()) {
    auto [index, chainFlag] = pending.back();
    pending.pop_back();
    for (; index < count && !seen[index]; index = nodes[index].nextSibling()) {
      seen[index] = true;
      node& n = nodes[index];
      const bool markable = isMeshDummyOrStrip(n);
      const int flag = hasOverlayName(n) && markable ? 1 : chainFlag;
      if (flag == 1 && markable) n.SetFlags(n.flags() | kNodeOwnProjection | kNodeRenderFlag8);
      pending.push_back({n.firstChild(), flag});
    }
  }
}
}  // namespace

void MarkSpecialNodes(CDskTbl& table, uint16_t index, int inherited) {
  node* nodes = table.SlotRecords<node>(kSlotNodes);
  if (!nodes) return;
  walkChains(nodes, table.SlotCount(kSlotNodes), index, inherited);
}
