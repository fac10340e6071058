/*
 * Edits a private copy of the node array, listed as a tree. ShowNode loads a node into values and
 * StoreNode writes values back; with scope Subtree, forSubtree extends both to the nodes below.
 * selectedNode lives outside the model and names the node that values belong to, so storing has to
 * come before it moves. The table is written only in Ok.
 */
#include "viewer/sceneopt_nodes.h"

#include <cmath>
#include <cstring>

#include "core/trace.h"
#include "viewer/tree_scene.h"
#include "viewer/tree_walk.h"

namespace {
constexpr int kUnnamedImage = 6;

// The flags of the node record the page edits, in the order of NodesPageModel::Flag.
constexpr uint32_t kFlagBits[3] = {kNodeHidden, kNodeOwnProjection, kNodeRenderFlag8};

int bitValue(const node& nd, uint32_t bit) { return (nd.flags() & bit) ? 1 : 0; }
}  // namespace

NodesPageModel::NodesPageModel(const CDskTbl& table) : nodes_(table, kSlotNodes) {
  if (selectedNode == kNone) selectedNode = table.viewState().currentNode();
}

int& NodesPageModel::flagValue(Flag flag) {
  switch (flag) {
    case kHideInScene:
      return values.hideInScene;
    case kDisableClipping:
      return values.disableClipping;
    default:
      return values.fixedPriority;
  }
}

void NodesPageModel::Open(TreeItems& tree) {
  // Set before ShowNode, which merges the nodes below when the scope is Subtree.
  values.scope = kSingle;
  FillTree(tree, 0, kNoItem);
  ShowNode(selectedNode);
}

void NodesPageModel::FillTree(TreeItems& tree, uint16_t first, TreeItem parent) const {
  const Values& v = values;
  walkNodeChains(nodes_.records().data(), count(), first, parent, [&](uint16_t n, const node& nd, TreeItem under) {
    const bool childless = nd.firstChild() == kNone;
    bool listed = false;
    bool unnamed = false;
    int image = 0;
    switch (nd.type()) {
      case kNodeObject:
      case kNodeStrip:
        // With objects hidden, one without children is left out, but one that has children stays
        // as an item without a name, so that its children keep a parent. Dummies follow the same
        // rule, while lights and cameras are left out even with children.
        listed = !(v.hideObjects && childless);
        unnamed = v.hideObjects != 0;
        image = nd.type() == kNodeStrip ? 5 : std::strchr(nd.name().c_str(), '.') ? 4 : 3;
        break;
      case kNodeDummy:
        listed = !(v.hideDummies && childless);
        unnamed = v.hideDummies != 0;
        image = 2;
        break;
      case kNodeLight:
      case kNodeLightTarget:
        listed = !v.hideLights;
        image = 1;
        break;
      case kNodeCamera:
        listed = !v.hideCameras;
        image = 0;
        break;
      default:
        break;
    }
    if (!listed) return std::pair<bool, TreeItem>(false, kNoItem);
    if (unnamed) image = kUnnamedImage;
    // Added last, so that the hidden variant applies to the unnamed image as well.
    if (nd.flags() & kNodeHidden) image += SceneTree::kImageHidden;
    // The item carries the node's index, from which the page later learns which node was selected.
    const TreeItem item = tree.insertItem(under, unnamed ? "" : nd.name(), image, n, false);
    if (n == selectedNode) tree.selectItem(item, true);
    return std::pair<bool, TreeItem>(true, item);
  });
}

template <class Visit>
void NodesPageModel::forSubtree(const node& top, Visit&& visit) {
  // The walk starts at the first child, so top itself is not visited and callers handle it
  // themselves.
  if (values.scope != kSubtree || top.firstChild() == kNone) return;
  walkNodeChains(nodes_.records().data(), count(), top.firstChild(), 0, [&](uint16_t n, const node&, int) {
    // The walk hands out const nodes; going through nodes_ gives the visitor a record it may
    // change.
    visit(*nodes_.at(n));
    return std::pair<bool, int>(true, 0);
  });
}

void NodesPageModel::mergeNode(const node& nd) {
  for (int f = 0; f < 3; ++f) {
    int& value = flagValue(static_cast<Flag>(f));
    // Once mixed, a value stays mixed, since 2 never equals a bit's 0 or 1. A top node with 1 and
    // a child with 0 give 2.
    if (value != bitValue(nd, kFlagBits[f])) value = kMixed;
  }
}

void NodesPageModel::ShowNode(int index) {
  const node* nd = nodes_.at(index);
  if (!nd) {
    // No node shown: the node's values are blank, the page's own choices stay.
    values.name.clear();
    values.distance = values.radius = 0.0f;
    values.hideInScene = values.disableClipping = values.fixedPriority = 0;
    return;
  }
  values.name = nd->name();
  // A depth key below zero (or not a number) has no distance: it shows 0.
  const float key = nd->depthKey();
  // The depth key is the square of the distance: 2500 shows as 50, and storing 50 writes 2500.
  values.distance = key > 0.0f && std::isfinite(key) ? std::sqrt(key) : 0.0f;
  values.radius = nd->sphereRadius();
  for (int f = 0; f < 3; ++f) flagValue(static_cast<Flag>(f)) = bitValue(*nd, kFlagBits[f]);
  forSubtree(*nd, [&](node& below) { mergeNode(below); });
}

void NodesPageModel::storeInto(node& nd) {
  traceLog("put node %s\n", nd.name().c_str());
  // Distance and radius are stored only while Fixed Priority is 1. When it is 0 or mixed, each
  // node keeps its own; when it is 1, a subtree store gives all its nodes the same two numbers.
  if (values.fixedPriority == 1) {
    nd.SetDepthKey(values.distance * values.distance);
    nd.SetSphereRadius(values.radius);
  }
  uint32_t flags = nd.flags();
  for (int f = 0; f < 3; ++f) {
    const int value = flagValue(static_cast<Flag>(f));
    if (value == kMixed) continue;
    // Starting from the node's own flags keeps the bits that the page does not edit.
    flags = value ? (flags | kFlagBits[f]) : (flags & ~kFlagBits[f]);
  }
  nd.SetFlags(flags);
}

void NodesPageModel::StoreNode(int index) {
  node* nd = nodes_.at(index);
  if (!nd) return;
  traceLog("\n");
  storeInto(*nd);
  forSubtree(*nd, [&](node& below) { storeInto(below); });
}

void NodesPageModel::FlagClicked(Flag flag) {
  int& value = flagValue(flag);
  value = value == 1 ? 0 : 1;
  // Stores all of values, not just the clicked flag, so a distance taken from the controls goes
  // along.
  StoreNode(selectedNode);
}

void NodesPageModel::TreeSelectionChanged(int index) {
  const uint16_t n = index >= 0 && index < count() ? static_cast<uint16_t>(index) : kNone;
  if (n != selectedNode) {
    // The old node gets its values before selectedNode moves. If the index is the same, nothing is
    // stored and the node is loaded again.
    StoreNode(selectedNode);
    selectedNode = n;
  }
  ShowNode(selectedNode);
}

void NodesPageModel::Ok(CDskTbl& table, int selectedItemNode) {
  StoreNode(selectedItemNode);
  // The images depend on the hidden flag, so they are refreshed once the table has the new flags.
  if (nodes_.copyBack(table))
    if (SceneTree* tree = SceneTree::current()) tree->RefreshImages();
}
