#pragma once
// The logic of the scene tree window, free of the toolkit: the items of the scene's
// nodes (one image per node kind, hidden ones marked), the current node and camera set
// by selecting an item, hiding by right click, and the recorded bus paths (NameTree)
// whose payloads the message monitor shows. The window (tree_window.h) lends its tree
// control through TreeItems and forwards the control's notifications.
#include <cstdint>

#include "viewer/tree_items.h"

class CDskTbl;
class NameTree;
class QXRManager;
struct node;

// What the tree needs around it.
class SceneTreeSite {
 public:
  virtual ~SceneTreeSite() = default;
  // The document's current table, or null.
  virtual CDskTbl* currentScene() const = 0;
  virtual void redrawView() = 0;
  // The main frame's camera selector shows the current camera again.
  virtual void refillCameraSelector() = 0;
  // The configuration's debug display value: non-zero records the bus traffic.
  virtual int debugDisplay() const = 0;
};

class SceneTree {
 public:
  // Images of the tree's picture strip: the node kinds, and the same kinds hidden.
  enum Image : int {
    kImageCamera = 0,
    kImageLight = 1,
    kImageDummy = 2,
    kImageObject = 3,
    kImageDottedObject = 4,
    kImageStrip = 5,
    kImageTypedDummy = 6,
    kImageOther = 7,
    kImageHidden = 8,
  };

  SceneTree(TreeItems& items, SceneTreeSite& site);
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The one scene tree of the program, or null.
  static SceneTree* current();

  // The scene-node items anew from the current table; the recorded paths stay.
  void Refill();
  // Items for the sibling chain from first below parent (kNoItem: the top level, or
  // the "NODE" item while recording).
  void AddNodes(uint16_t first, TreeItem parent);
  // Every item and every recorded path go; the monitor record is cleared.
  void Reset();
  // Clears everything, recorded paths included, and refills (the first update).
  void FirstUpdate();
  // The current node from the table's view state, then the first update.
  void Rebuild();
  // Every scene-node item's image from its node's hidden flag.
  void RefreshImages();
  // The "TREE" stream's message handler: records the delivered path and payload.
  // BUS_NOTHING while recording is off, else 0.
  int RecordMessage(QXRManager& bus);

  // Notifications of the tree control.
  void OnSelectionChanged();
  // clicked: the item under the mouse, kNoItem for none (the selected item is toggled).
  void OnRightClick(TreeItem clicked);
  void OnFocus();

  // Whether a node gets an item, and its image (without the hidden mark).
  static bool IsListed(const node& nd);
  static int NodeImage(const node& nd);

  int32_t currentNode() const { return currentNode_; }
  TreeItem nodeRootItem() const { return nodeRoot_; }
  NameTree* messageRoot() const { return messageRoot_; }

 private:
  bool usable(const CDskTbl* table) const;
  const node* nodes(const CDskTbl* table, int& count) const;
  void deleteSceneItems();
  void discardRecords();
  void toggleHidden();

  TreeItems& items_;
  SceneTreeSite& site_;
  TreeItem nodeRoot_ = kNoItem;
  NameTree* messageRoot_ = nullptr;
  NameTree* cursor_ = nullptr;
  int32_t currentNode_ = 0;
};
