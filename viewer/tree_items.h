#pragma once
// What the scene tree's logic asks of a tree control: items with a text, an image, a
// 32-bit data value and a bold state, inserted as the last child of a parent (the top
// level for kNoItem). The tree window and the Nodes option page implement it over the
// toolkit's tree control; tests implement it in memory.
#include <cstdint>
#include <string>

using TreeItem = uintptr_t;
constexpr TreeItem kNoItem = 0;

class TreeItems {
 public:
  virtual ~TreeItems() = default;
  // Appends an item below parent (the top level for kNoItem); first puts it before the
  // other top-level items instead. Image and selected image are both image.
  virtual TreeItem insertItem(TreeItem parent, const std::string& text, int image, int32_t data, bool bold,
                              bool first = false) = 0;
  // Deletes the item with every item below it.
  virtual void deleteItem(TreeItem item) = 0;
  virtual void deleteAll() = 0;
  // The first child of item (of the top level for kNoItem) and the next sibling.
  virtual TreeItem firstChild(TreeItem item) const = 0;
  virtual TreeItem nextSibling(TreeItem item) const = 0;
  virtual int32_t itemData(TreeItem item) const = 0;
  virtual int itemImage(TreeItem item) const = 0;
  // Image and selected image.
  virtual void setItemImage(TreeItem item, int image) = 0;
  virtual std::string itemText(TreeItem item) const = 0;
  // Selects the item (kNoItem: none) without reporting a selection change, and
  // scrolls it into view when asked.
  virtual void selectItem(TreeItem item, bool scrollIntoView) = 0;
  virtual TreeItem selectedItem() const = 0;
  // The first visible item, and scrolling an item to the top.
  virtual TreeItem firstVisibleItem() const = 0;
  virtual void scrollToTop(TreeItem item) = 0;
};
