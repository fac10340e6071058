// The Nodes page (dialog 6004).
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/treectrl.h>

#include "viewer/sceneopt_pages.h"
#include "viewer/tree_images.h"

namespace {
enum : int {
  kDisableClipping = 1117, kFixedPriority = 1118, kDistance = 1121, kRadius = 1123, kName = 1139, kTree = 1142,
  kSingle = 1143, kSubtree = 1144, kHideDummy = 1145, kHideLights = 1146, kHideCameras = 1147, kHideObjects = 1148,
  kHideInScene = 1149, kBoundingSphere = 1152,
};
// The tree control has a single root, which is hidden here so that the top nodes appear side by
// side.
constexpr long kTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN;

struct FlagBox {
  int id;
  NodesPageModel::Flag flag;
};
// Pairs each check box with the model's flag, so that one handler serves all three.
constexpr FlagBox kFlagBoxes[] = {{kHideInScene, NodesPageModel::kHideInScene},
                                  {kDisableClipping, NodesPageModel::kDisableClipping},
                                  {kFixedPriority, NodesPageModel::kFixedPriority}};
}  // namespace

// Builds the controls and connects them to the model. Each handler takes the controls' values,
// lets the model act, and calls show(). The result of TakeValues is not tested here: after a
// refused number the model goes on with its earlier values, and show() puts those back into the
// controls.
CNodesPage::CNodesPage(wxWindow* book, NodesPageModel& model) : ScenePage(book, kDialog), model_(model) {
  tree_ = new wxTreeCtrl(this, kTree, wxDefaultPosition, wxSize(180, 220), kTreeStyle);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(readOnlyEdit(kName), 0, wxEXPAND | wxBOTTOM, 6);
  auto* filters = new wxStaticBoxSizer(wxVERTICAL, this, "Hide in List");
  filters->Add(checkBox(kHideDummy, "Dummy"), 0);
  filters->Add(checkBox(kHideObjects, "Objects"), 0);
  filters->Add(checkBox(kHideCameras, "Cameras"), 0);
  filters->Add(checkBox(kHideLights, "Lights"), 0);
  right->Add(filters, 0, wxEXPAND | wxBOTTOM, 6);
  auto* scope = new wxBoxSizer(wxHORIZONTAL);
  scope->Add(radio(kSingle, "Single", true), 0, wxRIGHT, 6);
  scope->Add(radio(kSubtree, "Subtree", false), 0);
  right->Add(scope, 0, wxBOTTOM, 6);
  right->Add(checkBox(kHideInScene, "Hide in Scene", true), 0);
  right->Add(checkBox(kDisableClipping, "Disable Clipping ", true), 0);
  right->Add(checkBox(kFixedPriority, "Fixed Priority ", true), 0, wxBOTTOM, 4);
  right->Add(labelled("Distance", numberEdit(kDistance)), 0, wxBOTTOM, 4);
  right->Add(checkBox(kBoundingSphere, "Bounding Sphere :", true), 0, wxBOTTOM, 4);
  right->Add(labelled("Radius", numberEdit(kRadius)), 0);
  auto* all = new wxBoxSizer(wxHORIZONTAL);
  all->Add(tree_, 0, wxEXPAND | wxALL, 8);
  all->Add(right, 1, wxALL, 8);
  SetSizerAndFit(all);

  tree_->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) {
    // Before Open there is no items_. Changes that arrive while items_ reports selecting() are
    // passed over, since the model selects an item itself when it fills the tree.
    if (!items_ || items_->selecting()) return;
    // The model still names the old node here, so the numbers are taken for that node, and
    // TreeSelectionChanged stores them there before it moves on.
    TakeValues();
    model_.TreeSelectionChanged(SelectedItemNode());
    show();
  });
  for (const FlagBox& box : kFlagBoxes)
    Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) {
      TakeValues();
      // The model switches from its own old value, not from what the box now shows. A mixed flag
      // therefore becomes 1 whichever state the box went to, and show() makes the box agree.
      model_.FlagClicked(box.flag);
      show();
    }, box.id);
  for (int id : {kHideDummy, kHideObjects, kHideCameras, kHideLights})
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
      TakeValues();
      // A filter changes only which items are listed. The selected node stays the same even when
      // its item is filtered out, and it is selected again once it is listed.
      refill();
      show();
    }, id);
  for (int id : {kSingle, kSubtree})
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
      TakeValues();
      // The flags shown depend on the scope, so the node is loaded again. With flag 1 on the node
      // and 0 on its child, Single shows 1 and Subtree shows mixed.
      model_.ShowNode(selectedNode);
      show();
    }, id);
}

void CNodesPage::Open() {
  // The tree control takes ownership of the image list and deletes it.
  tree_->AssignImageList(makeTreeImageList());
  // Must exist before the model opens, which inserts its items through it.
  items_ = std::make_unique<WxTreeItems>(tree_);
  model_.Open(*items_);
  show();
  disableWhenEmpty(model_.count());
}

void CNodesPage::refill() {
  // FillTree only adds items, so the old ones have to go first.
  items_->deleteAll();
  model_.FillTree(*items_, 0, kNoItem);
}

// Gives the node index stored with the selected item, or -1 before Open and when no item is
// selected.
int CNodesPage::SelectedItemNode() const {
  if (!items_) return -1;
  const TreeItem selected = items_->selectedItem();
  return selected == kNoItem ? -1 : items_->itemData(selected);
}

void CNodesPage::show() {
  const NodesPageModel::Values& v = model_.values;
  showText(kName, v.name);
  showNumber(kDistance, v.distance);
  showNumber(kRadius, v.radius);
  // A scope other than Subtree, including the initial -1, shows as Single.
  setRadio(v.scope == NodesPageModel::kSubtree ? kSubtree : kSingle, true);
  setCheck(kHideInScene, v.hideInScene);
  setCheck(kDisableClipping, v.disableClipping);
  setCheck(kFixedPriority, v.fixedPriority);
  setCheck(kBoundingSphere, v.boundingSphere);
  setCheck(kHideDummy, v.hideDummies);
  setCheck(kHideObjects, v.hideObjects);
  setCheck(kHideCameras, v.hideCameras);
  setCheck(kHideLights, v.hideLights);
  enable(kDistance, model_.DistanceEditable());
}

// Both numbers are read into locals before anything is assigned, so a refused one leaves values
// untouched, the scope and the filters included.
bool CNodesPage::TakeValues() {
  NodesPageModel::Values& v = model_.values;
  float distance = v.distance, radius = v.radius;
  if (!takeNumber(kDistance, distance) || !takeNumber(kRadius, radius)) return false;
  v.distance = distance, v.radius = radius;
  v.scope = radioOn(kSubtree) ? NodesPageModel::kSubtree : NodesPageModel::kSingle;
  v.hideDummies = check(kHideDummy), v.hideObjects = check(kHideObjects);
  v.hideCameras = check(kHideCameras), v.hideLights = check(kHideLights);
  v.boundingSphere = check(kBoundingSphere);
  // The three node flags are the page's own values: a click changes them through the model.
  return true;
}
