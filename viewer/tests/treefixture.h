/*
 * Builds input for tree code and records what that code shows. TreeScene collects records in plain
 * vectors and links nodes by index as they are added; build() then copies the vectors into the
 * table, which callers read or edit through the table accessors. MemoryTree implements the
 * TreeItems interface over a map of items, with child order held in each item's vector and
 * top-level order in a separate one. Tests can then look items up by text or data, or compare the
 * whole tree as lines of text.
 */
#pragma once
// Small scenes for the scene tree and the option pages: nodes added with a parent are
// linked as its last child, cameras and meshes as their arrays; the table is usable.
// A tree control in memory stands in for the toolkit's.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/tree_items.h"

class TreeScene {
 public:
  TreeScene() { table.Create(kDskDefaultCapacity, kDskDefaultCapacity); }

  // A node of type below parent (kNone: the top-level chain); its index.
  int add(const std::string& name, uint8_t type, uint16_t typeIndex = kNone, uint16_t parent = kNone,
          uint32_t flags = 0) {
    node nd;
    nd.Reset();
    nd.SetName(name);
    nd.SetType(type);
    nd.SetTypeIndex(typeIndex);
    nd.SetParent(parent);
    nd.SetFlags(flags);
    // Taken before the push, so it equals the position the node will get. Adding A, then B and C
    // under 0, gives A firstChild 1 and B nextSibling 2; a further top-level D becomes A's
    // nextSibling 3.
    const uint16_t index = static_cast<uint16_t>(nodes.size());
    if (parent == kNone) {
      // Node 0 heads the top-level chain, so the first node added must have no parent. Linking
      // comes before the push: otherwise the very first node would find itself as the last one and
      // become its own sibling, and lastIn would never end.
      if (!nodes.empty()) nodes[lastIn(0)].SetNextSibling(index);
    } else if (nodes[parent].firstChild() == kNone) {
      nodes[parent].SetFirstChild(index);
    } else {
      nodes[lastIn(nodes[parent].firstChild())].SetNextSibling(index);
    }
    nodes.push_back(nd);
    return index;
  }
  void addCamera(const std::string& name, float fov = 45.0f) {
    camera c;
    c.Reset();
    c.SetName(name);
    c.SetFov(fov);
    cameras.push_back(c);
  }
  void addObject(const std::string& name, uint8_t flags = 0) {
    object o;
    o.Reset();
    o.SetName(name);
    o.SetFlags(flags);
    o.SetVertexCount(8);
    o.SetFaceCount(12);
    objects.push_back(o);
  }

  // The arrays into the table (again after edits of the vectors).
  CDskTbl& build() {
    put(kSlotNodes, nodes, kDskNode);
    put(kSlotCameras, cameras, kDskCamera);
    put(kSlotObjects, objects, kDskObject);
    table.SyncDirectory(0);
    return table;
  }
  // Refers to the table's copy, so call build() first. An edit here does not reach the vector, and
  // the next build() overwrites it.
  node& tableNode(int i) { return table.SlotRecords<node>(kSlotNodes)[i]; }
  camera& tableCamera(int i) { return table.SlotRecords<camera>(kSlotCameras)[i]; }
  object& tableObject(int i) { return table.SlotRecords<object>(kSlotObjects)[i]; }

  std::vector<node> nodes;
  std::vector<camera> cameras;
  std::vector<object> objects;
  CDskTbl table;

 private:
  // first must be a valid index, not kNone.
  int lastIn(int first) const {
    int n = first;
    while (nodes[n].nextSibling() != kNone) n = nodes[n].nextSibling();
    return n;
  }
  template <class Record>
  void put(int slot, const std::vector<Record>& records, uint16_t type) {
    // An empty vector leaves its slot as it was, including records from an earlier build().
    if (records.empty()) return;
    // The slot is defined with its count and record size before its address is asked for, since
    // the copy writes straight into it.
    defineSlotArray(table, slot, static_cast<uint32_t>(records.size()), sizeof(Record), type);
    std::copy(records.begin(), records.end(), table.SlotRecords<Record>(slot));
  }
};

// A tree control in memory: items numbered from 1 in creation order.
class MemoryTree final : public TreeItems {
 public:
  struct Item {
    TreeItem parent = kNoItem;
    std::string text;
    int image = 0;
    int32_t data = 0;
    bool bold = false;
    std::vector<TreeItem> children;
  };

  TreeItem insertItem(TreeItem parent, const std::string& text, int image, int32_t data, bool bold,
                      bool first) override {
    // deleteAll() does not reset the counter, so an id is not reused and a stale one cannot name a
    // newer item.
    const TreeItem id = ++lastId_;
    items_[id] = Item{parent, text, image, data, bold, {}};
    std::vector<TreeItem>& siblings = childrenOf(parent);
    if (first)
      siblings.insert(siblings.begin(), id);
    else
      siblings.push_back(id);
    return id;
  }
  void deleteItem(TreeItem item) override {
    if (!items_.count(item)) return;
    // Walks a copy, because each recursive call erases its item from this item's own children
    // vector. A selection anywhere in the subtree is cleared on the way.
    for (TreeItem c : std::vector<TreeItem>(items_[item].children)) deleteItem(c);
    // The parent is read from the item's entry, so the entry itself is erased last.
    std::vector<TreeItem>& siblings = childrenOf(items_[item].parent);
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    if (selected_ == item) selected_ = kNoItem;
    items_.erase(item);
  }
  void deleteAll() override {
    items_.clear();
    top_.clear();
    selected_ = kNoItem;
  }
  TreeItem firstChild(TreeItem item) const override {
    const std::vector<TreeItem>& c = item == kNoItem ? top_ : items_.at(item).children;
    return c.empty() ? kNoItem : c.front();
  }
  TreeItem nextSibling(TreeItem item) const override {
    // Top-level items have no parent entry; their order is in top_. An unknown item makes at()
    // throw.
    const std::vector<TreeItem>& s = item_parent(item) == kNoItem ? top_ : items_.at(item_parent(item)).children;
    auto it = std::find(s.begin(), s.end(), item);
    return it == s.end() || it + 1 == s.end() ? kNoItem : *(it + 1);
  }
  int32_t itemData(TreeItem item) const override { return items_.at(item).data; }
  int itemImage(TreeItem item) const override { return items_.at(item).image; }
  void setItemImage(TreeItem item, int image) override { items_.at(item).image = image; }
  std::string itemText(TreeItem item) const override { return items_.at(item).text; }
  void selectItem(TreeItem item, bool) override { selected_ = item; }
  TreeItem selectedItem() const override { return selected_; }
  // Scrolling is not modelled, so this stays the first top-level item whatever scrollToTop was
  // given.
  TreeItem firstVisibleItem() const override { return top_.empty() ? kNoItem : top_.front(); }
  void scrollToTop(TreeItem) override {}

  // "text/image" of every item depth first, children indented by two blanks.
  std::vector<std::string> outline() const {
    std::vector<std::string> out;
    outlineOf(top_, "", out);
    return out;
  }
  const Item& item(TreeItem id) const { return items_.at(id); }
  // The item whose data is data (the first in creation order), or kNoItem.
  TreeItem withData(int32_t data) const {
    for (const auto& [id, it] : items_)
      if (it.data == data) return id;
    return kNoItem;
  }
  // With duplicate texts the lowest id wins, as the map is ordered by id.
  TreeItem withText(const std::string& text) const {
    for (const auto& [id, it] : items_)
      if (it.text == text) return id;
    return kNoItem;
  }
  size_t size() const { return items_.size(); }

 private:
  TreeItem item_parent(TreeItem item) const { return items_.at(item).parent; }
  // The reference stays valid while other items are inserted, since a std::map does not move its
  // entries.
  std::vector<TreeItem>& childrenOf(TreeItem parent) { return parent == kNoItem ? top_ : items_.at(parent).children; }
  void outlineOf(const std::vector<TreeItem>& ids, const std::string& indent, std::vector<std::string>& out) const {
    for (TreeItem id : ids) {
      const Item& it = items_.at(id);
      out.push_back(indent + it.text + "/" + std::to_string(it.image));
      outlineOf(it.children, indent + "  ", out);
    }
  }

  std::map<TreeItem, Item> items_;
  std::vector<TreeItem> top_;
  TreeItem selected_ = kNoItem;
  TreeItem lastId_ = 0;
};
