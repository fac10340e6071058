/*
 * Keeps the items of a tree in step with the scene's node table. Refill and AddNodes turn node
 * records into items whose data is the node index, while items of recorded paths carry -1; that
 * number decides what a selection or click means. Selecting a node item writes the node, and
 * possibly a camera, into the table's view state; selecting a path item passes its payload to the
 * monitor. Recorded paths hold item handles, so wherever all items go, the records go too.
 */
#include "viewer/tree_scene.h"

#include <cstring>
#include <vector>

#include "core/trace.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/monitor_record.h"
#include "viewer/tree_nametree.h"
#include "viewer/tree_walk.h"

namespace {
SceneTree* g_tree = nullptr;
constexpr int32_t kNoNode = -1;
}  // namespace

SceneTree::SceneTree(TreeItems& items, SceneTreeSite& site) : items_(items), site_(site) { g_tree = this; }

// A newer tree may have taken over g_tree in its constructor, so only the tree still registered
// clears it.
SceneTree::~SceneTree() {
  discardRecords();
  if (g_tree == this) g_tree = nullptr;
}

SceneTree* SceneTree::current() { return g_tree; }

bool SceneTree::usable(const CDskTbl* table) const {
  return table && table->descriptorArray() != 0 && table->slotIndex(kSlotDirectory) != kNone;
}

const node* SceneTree::nodes(const CDskTbl* table, int& count) const {
  count = 0;
  if (!usable(table)) return nullptr;
  return slotRecords<node>(*table, kSlotNodes, count);
}

// An object without a type index is left out, and since AddNodes does not enter unlisted nodes,
// everything below it is left out as well.
bool SceneTree::IsListed(const node& nd) {
  switch (nd.type()) {
    case kNodeCamera:
    case kNodeLight:
    case kNodeLightTarget:
    case kNodeDummy:
    case kNodeStrip:
    case kNodeDummy2:
      return true;
    case kNodeObject:
    case kNodeObject2:
      return nd.typeIndex() != kNone;
    default:
      return false;
  }
}

// The name chooses between two object images: "wheel.1" gets kImageDottedObject, "wheel"
// kImageObject. kNodeObject2 and kNodeDummy2 have no case here and fall to kImageOther.
int SceneTree::NodeImage(const node& nd) {
  switch (nd.type()) {
    case kNodeCamera:
      return kImageCamera;
    case kNodeLight:
    case kNodeLightTarget:
      return kImageLight;
    case kNodeDummy:
      return nd.typeIndex() == kNone ? kImageDummy : kImageTypedDummy;
    case kNodeObject:
      return std::strchr(nd.name().c_str(), '.') ? kImageDottedObject : kImageObject;
    case kNodeStrip:
      return kImageStrip;
    default:
      return kImageOther;
  }
}

void SceneTree::deleteSceneItems() {
  if (nodeRoot_ != kNoItem) {
    items_.deleteItem(nodeRoot_);
    nodeRoot_ = kNoItem;
    return;
  }
  // Without a "NODE" item the scene nodes stand at the top level. Recorded path items
  // may stand there too (recording turned on before any scene came): they stay, since
  // the recorded paths keep their handles.
  std::vector<TreeItem> doomed;
  // The handles are collected first, because nextSibling needs an item that still exists.
  for (TreeItem item = items_.firstChild(kNoItem); item != kNoItem; item = items_.nextSibling(item)) {
    bool recorded = false;
    if (messageRoot_)
      for (NameTree* c = messageRoot_->child(); c && !recorded; c = c->next())
        recorded = c->data() == reinterpret_cast<void*>(item);
    if (!recorded) doomed.push_back(item);
  }
  for (TreeItem item : doomed) items_.deleteItem(item);
}

void SceneTree::Refill() {
  deleteSceneItems();
  CDskTbl* table = site_.currentScene();
  if (!table) return;
  // Must be set before AddNodes, which selects the item whose node index equals it.
  currentNode_ = usable(table) ? table->viewState().currentNode() : 0;
  if (usable(table)) AddNodes(0, kNoItem);
}

void SceneTree::AddNodes(uint16_t first, TreeItem parent) {
  int count = 0;
  const node* all = nodes(site_.currentScene(), count);
  if (!all || count == 0) return;
  if (parent == kNoItem && site_.debugDisplay() != 0) {
    nodeRoot_ = items_.insertItem(kNoItem, "NODE", kImageOther, kNoNode, false, true);
    parent = nodeRoot_;
  }
  // The context handed down is the parent item: a listed node passes its own item to its children,
  // an unlisted one returns false and its subtree is skipped.
  walkNodeChains(all, count, first, parent, [&](uint16_t n, const node& nd, TreeItem under) {
    if (!IsListed(nd)) return std::pair<bool, TreeItem>(false, kNoItem);
    const int image = NodeImage(nd) + ((nd.flags() & kNodeHidden) ? kImageHidden : 0);
    const TreeItem item = items_.insertItem(under, nd.name(), image, n, true);
    if (n == currentNode_) items_.selectItem(item, true);
    return std::pair<bool, TreeItem>(true, item);
  });
}

void SceneTree::discardRecords() {
  if (!messageRoot_) return;
  // The monitor record may lie in the records about to be deleted, so it is cleared first.
  if (monitorRecord()) setMonitorRecord(nullptr);
  delete messageRoot_;
  messageRoot_ = nullptr;
  cursor_ = nullptr;
}

void SceneTree::FirstUpdate() {
  traceLog("CTreeWindow::OnInitialUpdate\n");
  items_.deleteAll();
  // deleteAll has removed the "NODE" item too; with the old handle kept, Refill would delete it a
  // second time.
  nodeRoot_ = kNoItem;
  discardRecords();
  Refill();
}

void SceneTree::Rebuild() {
  if (const CDskTbl* table = site_.currentScene()) currentNode_ = table->viewState().currentNode();
  FirstUpdate();
}

void SceneTree::Reset() {
  items_.deleteAll();
  nodeRoot_ = kNoItem;
  discardRecords();
  // discardRecords returns early when nothing was recorded, so the monitor is cleared here in
  // either case.
  setMonitorRecord(nullptr);
}

void SceneTree::RefreshImages() {
  int count = 0;
  const node* all = nodes(site_.currentScene(), count);
  if (!all) return;
  // The items are our own (each node listed at most once), walked without recursion.
  std::vector<TreeItem> pending;
  // With a "NODE" item only its children are visited. Without one the walk also meets recorded
  // path items, whose data of -1 fails the range check below.
  for (TreeItem top = nodeRoot_ != kNoItem ? items_.firstChild(nodeRoot_) : items_.firstChild(kNoItem);
       top != kNoItem; top = items_.nextSibling(top))
    pending.push_back(top);
  while (!pending.empty()) {
    const TreeItem item = pending.back();
    pending.pop_back();
    for (TreeItem c = items_.firstChild(item); c != kNoItem; c = items_.nextSibling(c)) pending.push_back(c);
    const int32_t n = items_.itemData(item);
    if (n < 0 || n >= count) continue;
    int image = items_.itemImage(item);
    // Back to the plain image before the flag is applied, so repeated calls do not add up: 11
    // becomes 3, and 11 again if the node is still hidden.
    if (image > 7) image -= kImageHidden;
    if (all[n].flags() & kNodeHidden) image += kImageHidden;
    items_.setItemImage(item, image);
  }
}

void SceneTree::OnSelectionChanged() {
  const TreeItem selected = items_.selectedItem();
  const int32_t b = selected != kNoItem ? items_.itemData(selected) : kNoNode;
  CDskTbl* table = site_.currentScene();
  int count = 0;
  node* all = usable(table) ? slotRecords<node>(*table, kSlotNodes, count) : nullptr;
  if (all && b >= 0 && b < count) {
    ViewState view = table->viewState();
    traceLog("CTreeWindow::OnSelchanged %d\n", view.currentNode());
    currentNode_ = b;
    view.SetCurrentNode(static_cast<uint16_t>(b));
    // A camera node becomes the current camera only through a type index that names one.
    const bool camera = all[b].type() == kNodeCamera && all[b].typeIndex() < slotCount<::camera>(*table, kSlotCameras);
    if (camera) view.SetCurrentCamera(all[b].typeIndex());
    table->SetViewState(view);
    // Called after SetViewState, so the table already holds the new camera.
    if (camera) site_.refillCameraSelector();
    setMonitorRecord(nullptr);
  } else {
    setMonitorRecord(messageRoot_ && selected != kNoItem ? messageRoot_->FindData(reinterpret_cast<void*>(selected))
                                                          : nullptr);
  }
  site_.redrawView();
}

// toggleHidden works on the selected item and currentNode_, so both are switched to the clicked
// item for the call and put back afterwards. A clicked path item gives -1, which toggleHidden
// refuses.
void SceneTree::OnRightClick(TreeItem clicked) {
  if (clicked == kNoItem) {
    toggleHidden();
    return;
  }
  const int32_t keptNode = currentNode_;
  const TreeItem keptSelection = items_.selectedItem();
  const TreeItem keptTop = items_.firstVisibleItem();
  currentNode_ = items_.itemData(clicked);
  items_.selectItem(clicked, false);
  toggleHidden();
  items_.selectItem(keptSelection, false);
  if (keptTop != kNoItem) items_.scrollToTop(keptTop);
  currentNode_ = keptNode;
}

void SceneTree::toggleHidden() {
  CDskTbl* table = site_.currentScene();
  int count = 0;
  node* all = usable(table) ? slotRecords<node>(*table, kSlotNodes, count) : nullptr;
  const TreeItem selected = items_.selectedItem();
  // The item toggled is the one shown for the current node; any other pairing would
  // flip one node's flag and another item's image.
  if (!all || currentNode_ < 0 || currentNode_ >= count || selected == kNoItem ||
      items_.itemData(selected) != currentNode_)
    return;
  node& nd = all[currentNode_];
  nd.SetFlags(nd.flags() ^ kNodeHidden);
  const int image = items_.itemImage(selected);
  items_.setItemImage(selected, image < kImageHidden ? image + kImageHidden : image - kImageHidden);
  site_.redrawView();
}

// The view state may have been changed elsewhere. The selected item is not moved, so a toggle does
// nothing while it shows another node.
void SceneTree::OnFocus() {
  if (const CDskTbl* table = site_.currentScene()) currentNode_ = table->viewState().currentNode();
}
