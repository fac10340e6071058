#pragma once
// TreeItems over a toolkit tree control (the scene tree window, the Nodes option page):
// the control's hidden root stands for the top level, the item data is a 32-bit value,
// and selections made here report no selection change.
#include <wx/treectrl.h>

#include "viewer/tree_items.h"

class WxTreeItems final : public TreeItems {
 public:
  // The control must have the style wxTR_HIDE_ROOT; it is given its root here.
  explicit WxTreeItems(wxTreeCtrl* control);
  // The control is gone (destroyed with its parent): every call does nothing from now on.
  void forget() { control_ = nullptr; }
  wxTreeCtrl* control() const { return control_; }
  // True while a selection is made from here: the control's selection events then
  // come from no user and are ignored.
  bool selecting() const { return selecting_; }

  TreeItem insertItem(TreeItem parent, const std::string& text, int image, int32_t data, bool bold,
                      bool first) override;
  void deleteItem(TreeItem item) override;
  void deleteAll() override;
  TreeItem firstChild(TreeItem item) const override;
  TreeItem nextSibling(TreeItem item) const override;
  int32_t itemData(TreeItem item) const override;
  int itemImage(TreeItem item) const override;
  void setItemImage(TreeItem item, int image) override;
  std::string itemText(TreeItem item) const override;
  void selectItem(TreeItem item, bool scrollIntoView) override;
  TreeItem selectedItem() const override;
  TreeItem firstVisibleItem() const override;
  void scrollToTop(TreeItem item) override;

  static wxTreeItemId id(TreeItem item) { return wxTreeItemId(reinterpret_cast<void*>(item)); }
  static TreeItem item(const wxTreeItemId& id) { return reinterpret_cast<TreeItem>(id.GetID()); }

 private:
  wxTreeItemId parentId(TreeItem item) const;

  wxTreeCtrl* control_;
  wxTreeItemId root_;
  bool selecting_ = false;
};
