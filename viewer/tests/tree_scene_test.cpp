// The scene tree's logic over a tree control in memory: node items and images, the
// "NODE" item and recorded paths while recording, selection, hiding by right click,
// and walks over node links that loop.
#include <gtest/gtest.h>

#include "bus.h"
#include "treefixture.h"
#include "viewer/monitor_record.h"
#include "viewer/tree_nametree.h"
#include "viewer/tree_scene.h"

namespace {

class Site final : public SceneTreeSite {
 public:
  CDskTbl* currentScene() const override { return table; }
  void redrawView() override { ++redraws; }
  void refillCameraSelector() override { ++selectorRefills; }
  int debugDisplay() const override { return debug; }

  CDskTbl* table = nullptr;
  int debug = 0;
  int redraws = 0;
  int selectorRefills = 0;
};

// A stream that hands every delivered message to the tree.
class TreeStream final : public QXRClient {
 public:
  explicit TreeStream(SceneTree& tree) : tree_(tree) {}
  int handleMessage() override { return tree_.RecordMessage(*bus); }

 private:
  SceneTree& tree_;
};

// A scene tree on a bus of its own, recording what the bus delivers.
struct RecordingTree {
  RecordingTree(TreeItems& items, Site& site) : tree(items, site) { bus.addStream("TREE", new TreeStream(tree), ""); }
  // One message with a string payload (none for null), delivered.
  void send(const char* path, const char* text) {
    bus.writePath(path);
    if (text) bus.writeString(text);
    bus.handleMessage();
  }
  SceneTree tree;
  QXRManager bus;
};

class SceneTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // cam, light, dummy (with children), dotted and plain objects, a strip, a typed
    // dummy, a type-8 object, a camera target and an object without a mesh.
    scene.addCamera("Cam");
    scene.addCamera("Side");
    scene.add("Cam", kNodeCamera, 0);
    scene.add("Lamp", kNodeLight, 0);
    const int group = scene.add("Group", kNodeDummy);
    scene.add("wall.01", kNodeObject, 0, static_cast<uint16_t>(group));
    scene.add("floor", kNodeObject, 1, static_cast<uint16_t>(group), kNodeHidden);
    scene.add("Hills", kNodeStrip, 0);
    scene.add("Holder", kNodeDummy, 3);
    scene.add("Other", kNodeObject2, 2);
    scene.add("Cam.Target", kNodeCameraTarget);
    const int bare = scene.add("NoMesh", kNodeObject);
    scene.add("UnderBare", kNodeLight, 0, static_cast<uint16_t>(bare));
    scene.add("Side", kNodeCamera, 1);
    site.table = &scene.build();
    setMonitorRecord(nullptr);
  }

  TreeScene scene;
  Site site;
  MemoryTree items;
};

TEST_F(SceneTreeTest, NodesStandAtTheTopLevelWithTheImageOfTheirKind) {
  SceneTree tree(items, site);
  tree.Refill();
  const std::vector<std::string> expected = {"Cam/0",   "Lamp/1",   "Group/2", "  wall.01/4", "  floor/11",
                                             "Hills/5", "Holder/6", "Other/7", "Side/0"};
  EXPECT_EQ(items.outline(), expected);
  EXPECT_EQ(tree.nodeRootItem(), kNoItem);
  const MemoryTree::Item& wall = items.item(items.withText("wall.01"));
  EXPECT_EQ(wall.data, 3);
  EXPECT_TRUE(wall.bold);
}

TEST_F(SceneTreeTest, RecordingPutsTheNodesUnderNodeAndThePathsAfterIt) {
  site.debug = 1;
  RecordingTree recording(items, site);
  SceneTree& tree = recording.tree;
  tree.Refill();
  recording.send(":MAIN.FILE.LOAD", "room.qxr");
  const size_t itemsAfterFirst = items.size();
  recording.send(":MAIN.FILE.LOAD", "other.qxr");
  recording.send(":MAIN.FILE.SHOW", nullptr);

  const std::vector<std::string> outline = items.outline();
  ASSERT_GE(outline.size(), 3u);
  EXPECT_EQ(outline[0], "NODE/7");
  EXPECT_EQ(outline[1], "  Cam/0");
  const std::vector<std::string> tail(outline.end() - 4, outline.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"MAIN/7", "  FILE/7", "    LOAD/7", "    SHOW/7"}));
  EXPECT_EQ(items.size(), itemsAfterFirst + 1);  // the second LOAD added no item
  EXPECT_EQ(items.item(items.withText("LOAD")).data, -1);

  NameTree* load = tree.messageRoot()->FindChild("MAIN")->FindChild("FILE")->FindChild("LOAD");
  NameTree* payload = load->FindChild("");
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(payload->bytes()) + 1, 9), "other.qxr");
  EXPECT_EQ(load->parent()->FindChild("SHOW")->FindChild(""), nullptr);  // no payload, no payload node
}

TEST_F(SceneTreeTest, WithoutRecordingNothingIsRecorded) {
  RecordingTree recording(items, site);
  recording.send(":MAIN.FILE.LOAD", "room.qxr");
  EXPECT_EQ(recording.tree.messageRoot(), nullptr);
  EXPECT_EQ(items.size(), 0u);
  EXPECT_EQ(recording.bus.lastResult(), BUS_NOTHING);
}

TEST_F(SceneTreeTest, AttachKeepsRecordedPathsAndNodeUpdateDiscardsThem) {
  site.debug = 1;
  RecordingTree recording(items, site);
  SceneTree& tree = recording.tree;
  // Recording before any scene: the path items stand alone at the top level.
  site.table = nullptr;
  tree.Refill();
  recording.send(":MAIN.MOUSE.MOVE", "5");
  NameTree* move = tree.messageRoot()->FindChild("MAIN")->FindChild("MOUSE")->FindChild("MOVE");
  setMonitorRecord(move);

  site.table = &scene.table;
  tree.Refill();  // the document attached a table
  EXPECT_EQ(items.outline().front(), "NODE/7");
  EXPECT_NE(items.withText("MOVE"), kNoItem);
  EXPECT_EQ(monitorRecord(), move);
  tree.Refill();  // again: only the items below "NODE" are replaced
  EXPECT_EQ(items.outline().back(), "    MOVE/7");

  tree.Rebuild();  // DATA.NODE.UPDATE
  EXPECT_EQ(tree.messageRoot(), nullptr);
  EXPECT_EQ(monitorRecord(), nullptr);
  EXPECT_EQ(items.withText("MOVE"), kNoItem);
  EXPECT_EQ(items.outline().front(), "NODE/7");
}

TEST_F(SceneTreeTest, SelectingACameraSetsNodeAndCameraSelectingALightOnlyTheNode) {
  SceneTree tree(items, site);
  tree.Refill();
  struct Case {
    const char* item;
    uint16_t node, camera;
    int refills;
  };
  // The scene's current camera starts at 0; node "Side" names camera 1.
  const Case cases[] = {{"Side", 11, 1, 1}, {"Lamp", 1, 1, 1}, {"Cam", 0, 0, 2}};
  for (const Case& c : cases) {
    items.selectItem(items.withText(c.item), false);
    tree.OnSelectionChanged();
    EXPECT_EQ(scene.table.viewState().currentNode(), c.node) << c.item;
    EXPECT_EQ(scene.table.viewState().currentCamera(), c.camera) << c.item;
    EXPECT_EQ(site.selectorRefills, c.refills) << c.item;
    EXPECT_EQ(tree.currentNode(), c.node) << c.item;
  }
}

TEST_F(SceneTreeTest, ACameraNodeNamingNoCameraIsNotMadeCurrent) {
  scene.nodes[0].SetTypeIndex(7);  // only two cameras
  site.table = &scene.build();
  SceneTree tree(items, site);
  tree.Refill();
  items.selectItem(items.withText("Cam"), false);
  tree.OnSelectionChanged();
  EXPECT_EQ(scene.table.viewState().currentNode(), 0);
  EXPECT_EQ(scene.table.viewState().currentCamera(), 0);
  EXPECT_EQ(site.selectorRefills, 0);
}

TEST_F(SceneTreeTest, SelectingARecordedPathSetsTheMonitorRecord) {
  site.debug = 1;
  RecordingTree recording(items, site);
  SceneTree& tree = recording.tree;
  tree.Refill();
  recording.send(":MAIN.FILE.LOAD", "x");
  items.selectItem(items.withText("FILE"), false);
  tree.OnSelectionChanged();
  ASSERT_NE(monitorRecord(), nullptr);
  EXPECT_EQ(monitorRecord()->name(), "FILE");
  items.selectItem(items.withText("Lamp"), false);
  tree.OnSelectionChanged();
  EXPECT_EQ(monitorRecord(), nullptr);
}

TEST_F(SceneTreeTest, RightClickFlipsHiddenAndImageWithoutMovingTheSelection) {
  site.debug = 1;
  SceneTree tree(items, site);
  tree.Refill();
  const TreeItem lamp = items.withText("Lamp");
  items.selectItem(lamp, false);
  tree.OnSelectionChanged();

  const TreeItem floor = items.withText("floor");
  tree.OnRightClick(floor);
  EXPECT_EQ(scene.tableNode(4).flags() & kNodeHidden, 0u);
  EXPECT_EQ(items.item(floor).image, 3);
  EXPECT_EQ(items.selectedItem(), lamp);
  EXPECT_EQ(tree.currentNode(), 1);
  tree.OnRightClick(floor);
  EXPECT_EQ(scene.tableNode(4).flags() & kNodeHidden, kNodeHidden);
  EXPECT_EQ(items.item(floor).image, 11);

  const uint32_t lampFlags = scene.tableNode(1).flags();
  tree.OnRightClick(tree.nodeRootItem());  // "NODE" carries no node
  EXPECT_EQ(items.item(tree.nodeRootItem()).image, 7);
  EXPECT_EQ(scene.tableNode(1).flags(), lampFlags);
}

TEST_F(SceneTreeTest, RefreshImagesFollowsTheHiddenFlags) {
  SceneTree tree(items, site);
  tree.Refill();
  scene.tableNode(3).SetFlags(kNodeHidden);  // wall.01
  scene.tableNode(4).SetFlags(0);            // floor
  tree.RefreshImages();
  EXPECT_EQ(items.item(items.withText("wall.01")).image, 12);
  EXPECT_EQ(items.item(items.withText("floor")).image, 3);
}

TEST_F(SceneTreeTest, NodeLinksThatLoopListEachNodeOnce) {
  // Group's last child points back to Group's sibling chain start, and a child to its parent.
  scene.nodes[4].SetNextSibling(0);  // floor -> Cam
  scene.nodes[3].SetFirstChild(2);   // wall.01 -> Group
  site.table = &scene.build();
  SceneTree tree(items, site);
  tree.Refill();
  EXPECT_EQ(items.size(), 9u);
  const std::vector<std::string> expected = {"Cam/0",   "Lamp/1",   "Group/2", "  wall.01/4", "  floor/11",
                                             "Hills/5", "Holder/6", "Other/7", "Side/0"};
  EXPECT_EQ(items.outline(), expected);
}

TEST_F(SceneTreeTest, ResetDropsEverything) {
  site.debug = 1;
  RecordingTree recording(items, site);
  SceneTree& tree = recording.tree;
  tree.Refill();
  recording.send(":MAIN.X", "1");
  setMonitorRecord(tree.messageRoot()->FindChild("MAIN"));
  tree.Reset();
  EXPECT_EQ(items.size(), 0u);
  EXPECT_EQ(tree.messageRoot(), nullptr);
  EXPECT_EQ(tree.nodeRootItem(), kNoItem);
  EXPECT_EQ(monitorRecord(), nullptr);
}

}  // namespace
