#pragma once
// The Nodes page of the scene options (dialog 6004), free of the toolkit: a private copy
// of the node array listed as a tree (with filters that hide kinds of nodes), and the
// display flags, fixed priority and bounding radius of one node or of its whole
// subtree. Flags shown for a subtree whose nodes differ are mixed (2); a mixed flag is
// not stored, so each node keeps its own.
#include <string>

#include "viewer/sceneopt_copy.h"
#include "viewer/sceneopt_selection.h"
#include "viewer/tree_items.h"

class NodesPageModel {
 public:
  enum Scope : int { kSingle = 0, kSubtree = 1 };
  enum Flag : int { kHideInScene = 0, kDisableClipping = 1, kFixedPriority = 2 };
  static constexpr int kMixed = 2;

  struct Values {
    int hideCameras = 0;
    int hideDummies = 0;
    int hideObjects = 0;
    int hideLights = 0;
    float distance = 0.0f;
    float radius = 0.0f;
    int scope = -1;
    int disableClipping = 0;
    int hideInScene = 0;
    int boundingSphere = 0;  // exchanged with its check box only
    std::string name;
    int fixedPriority = 0;
  };

  explicit NodesPageModel(const CDskTbl& table);

  // Opening: scope Single, the tree filled, the selected node shown.
  void Open(TreeItems& tree);
  // Items for the sibling chain from first below parent, by the filters.
  void FillTree(TreeItems& tree, uint16_t first, TreeItem parent) const;
  void ShowNode(int index);
  void StoreNode(int index);
  bool DistanceEditable() const { return values.fixedPriority == 1; }
  // A click on a flag's box: 1 becomes 0, 0 or mixed becomes 1, stored at once.
  void FlagClicked(Flag flag);
  // The tree's selection moved to the item of node index.
  void TreeSelectionChanged(int index);
  // OK with the node of the tree's selected item (-1 for none).
  void Ok(CDskTbl& table, int selectedItemNode);

  int count() const { return nodes_.count(); }
  const RecordCopy<node>& nodes() const { return nodes_; }
  int& flagValue(Flag flag);

  Values values;

 private:
  void mergeNode(const node& nd);
  void storeInto(node& nd);
  template <class Visit>
  void forSubtree(const node& top, Visit&& visit);

  RecordCopy<node> nodes_;
};
