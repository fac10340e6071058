/*
 * Carries out the TreeItems operations on a wxTreeCtrl, passing wxWidgets item ids around as plain
 * TreeItem handles. kNoItem as a parent means the hidden root made in the constructor. Methods
 * that can move the selection hold selecting_ true during the control call, because its events
 * arrive within that call and the window checks the flag. Once the control is forgotten, queries
 * return neutral values and changes do nothing.
 */
#include "viewer/tree_wxitems.h"

namespace {
// Owned by the control, which deletes it together with its item.
class ItemData final : public wxTreeItemData {
 public:
  explicit ItemData(int32_t value) : value(value) {}
  int32_t value;
};
}  // namespace

WxTreeItems::WxTreeItems(wxTreeCtrl* control) : control_(control) {
  if (control_) root_ = control_->AddRoot("");
}

wxTreeItemId WxTreeItems::parentId(TreeItem item) const { return item == kNoItem ? root_ : id(item); }

TreeItem WxTreeItems::insertItem(TreeItem parent, const std::string& text, int image, int32_t data, bool bold,
                                 bool first) {
  if (!control_) return kNoItem;
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so such an item has no
  // label.
  const wxString label = wxString::FromUTF8(text.c_str());
  const wxTreeItemId under = parentId(parent);
  wxTreeItemId made = first ? control_->PrependItem(under, label, image, image, new ItemData(data))
                            : control_->AppendItem(under, label, image, image, new ItemData(data));
  if (bold) control_->SetItemBold(made, true);
  return item(made);
}

// Deleting the selected item moves the control's selection: no user chose that.
void WxTreeItems::deleteItem(TreeItem item) {
  if (!control_ || item == kNoItem) return;
  selecting_ = true;
  control_->Delete(id(item));
  selecting_ = false;
}

void WxTreeItems::deleteAll() {
  if (!control_) return;
  selecting_ = true;
  // Only the children go: root_ must stay valid for later top-level inserts.
  control_->DeleteChildren(root_);
  selecting_ = false;
}

TreeItem WxTreeItems::firstChild(TreeItem item) const {
  if (!control_) return kNoItem;
  wxTreeItemIdValue cookie;
  // The cookie is dropped, since nextSibling continues from the item itself.
  return WxTreeItems::item(control_->GetFirstChild(parentId(item), cookie));
}

TreeItem WxTreeItems::nextSibling(TreeItem item) const {
  return control_ && item != kNoItem ? WxTreeItems::item(control_->GetNextSibling(id(item))) : kNoItem;
}

int32_t WxTreeItems::itemData(TreeItem item) const {
  if (!control_ || item == kNoItem) return -1;
  auto* data = static_cast<ItemData*>(control_->GetItemData(id(item)));
  // -1 is also what kNoItem gives, so callers read both as no node.
  return data ? data->value : -1;
}

int WxTreeItems::itemImage(TreeItem item) const {
  return control_ && item != kNoItem ? control_->GetItemImage(id(item)) : -1;
}

void WxTreeItems::setItemImage(TreeItem item, int image) {
  if (!control_ || item == kNoItem) return;
  control_->SetItemImage(id(item), image, wxTreeItemIcon_Normal);
  // insertItem sets the same picture for both states; without this line a selected item would keep
  // showing the old one.
  control_->SetItemImage(id(item), image, wxTreeItemIcon_Selected);
}

std::string WxTreeItems::itemText(TreeItem item) const {
  return control_ && item != kNoItem ? control_->GetItemText(id(item)).utf8_string() : std::string();
}

void WxTreeItems::selectItem(TreeItem item, bool scrollIntoView) {
  if (!control_) return;
  selecting_ = true;
  if (item == kNoItem)
    control_->UnselectAll();
  else
    control_->SelectItem(id(item));
  if (item != kNoItem && scrollIntoView) control_->EnsureVisible(id(item));
  selecting_ = false;
}

TreeItem WxTreeItems::selectedItem() const { return control_ ? item(control_->GetSelection()) : kNoItem; }

TreeItem WxTreeItems::firstVisibleItem() const { return control_ ? item(control_->GetFirstVisibleItem()) : kNoItem; }

void WxTreeItems::scrollToTop(TreeItem item) {
  if (control_ && item != kNoItem) control_->ScrollTo(id(item));
}
