#include "scene/nodelinks.h"

#include <vector>

#include "core/trace.h"
#include "scene/slotrecords.h"

namespace {

// How many records the type index of a node of this type may address.
int typeIndexLimit(const CDskTbl& table, int type) {
  switch (type) {
    case kNodeObject:
    case kNodeObject2:
      return slotCount<object>(table, kSlotObjects);
    case kNodeCamera:
      return slotCount<camera>(table, kSlotCameras);
    case kNodeLight:
      return slotCount<light>(table, kSlotLights);
    case kNodeStrip:
      return slotCount<strip>(table, kSlotStrips);
    default:
      return 0;
  }
}

enum Link { kParent, kNext, kChild };

class LinkChecker {
 public:
  LinkChecker(node* nodes, int count) : nodes_(nodes), count_(count) {}

  int cut = 0;

  void clearOutOfRange(const CDskTbl& table) {
    for (int i = 0; i < count_; ++i) {
      for (Link l : {kParent, kNext, kChild})
        if (link(i, l) != kNone && link(i, l) >= count_) breakLink(i, l);
      const uint16_t index = nodes_[i].typeIndex();
      if (index != kNone && index >= typeIndexLimit(table, nodes_[i].type())) {
        nodes_[i].SetTypeIndex(kNone);
        ++cut;
      }
    }
  }

  // Every node is reached once along sibling and child links: node 0 first, then the
  // tops of the other trees, then whatever is left (members of loops).
  void cutSharedLinks() {
    std::vector<int> incoming(static_cast<size_t>(count_), 0);
    for (int i = 0; i < count_; ++i)
      for (Link l : {kNext, kChild})
        if (link(i, l) != kNone) ++incoming[link(i, l)];
    std::vector<bool> reached(static_cast<size_t>(count_), false);
    walkFrom(0, reached);
    for (int i = 0; i < count_; ++i)
      if (!incoming[static_cast<size_t>(i)]) walkFrom(i, reached);
    for (int i = 0; i < count_; ++i) walkFrom(i, reached);
  }

  void cutParentLoops() {
    // 0 not seen, 1 on the chain being followed, 2 known to end.
    std::vector<uint8_t> state(static_cast<size_t>(count_), 0);
    std::vector<int> chain;
    for (int i = 0; i < count_; ++i) {
      chain.clear();
      int j = i;
      while (j != kNone && state[static_cast<size_t>(j)] == 0) {
        state[static_cast<size_t>(j)] = 1;
        chain.push_back(j);
        j = link(j, kParent);
      }
      if (j != kNone && state[static_cast<size_t>(j)] == 1) breakLink(chain.back(), kParent);
      for (int k : chain) state[static_cast<size_t>(k)] = 2;
    }
  }

 private:
  uint16_t link(int i, Link l) const {
    return l == kParent ? nodes_[i].parent() : l == kNext ? nodes_[i].nextSibling() : nodes_[i].firstChild();
  }
  void breakLink(int i, Link l) {
    if (l == kParent) nodes_[i].SetParent(kNone);
    if (l == kNext) nodes_[i].SetNextSibling(kNone);
    if (l == kChild) nodes_[i].SetFirstChild(kNone);
    ++cut;
  }

  void walkFrom(int root, std::vector<bool>& reached) {
    if (reached[static_cast<size_t>(root)]) return;
    reached[static_cast<size_t>(root)] = true;
    std::vector<int> pending{root};
    while (!pending.empty()) {
      const int i = pending.back();
      pending.pop_back();
      for (Link l : {kNext, kChild}) {
        const uint16_t next = link(i, l);
        if (next == kNone) continue;
        if (reached[next]) {
          breakLink(i, l);
        } else {
          reached[next] = true;
          pending.push_back(next);
        }
      }
    }
  }

  node* nodes_;
  int count_;
};

}  // namespace

void ValidateNodeLinks(CDskTbl& table) {
  int count = 0;
  node* nodes = slotRecords<node>(table, kSlotNodes, count);
  if (!nodes) return;
  LinkChecker checker(nodes, count);
  checker.clearOutOfRange(table);
  checker.cutSharedLinks();
  checker.cutParentLoops();
  if (checker.cut) traceLog("ValidateNodeLinks: %d node links cut\n", checker.cut);
}
