// Row editing of the scene table: sibling chains, inserted objects and nodes, and
// removed nodes whose children and references stay sound.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "scene/slotrecords.h"
#include "scene/tablerows.h"

namespace {

// A tree given as (name, parent index) rows, children in row order; roots chained in
// row order from node 0.
class Tree {
 public:
  explicit Tree(const std::vector<std::pair<std::string, int>>& rows) {
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    const uint32_t n = static_cast<uint32_t>(rows.size());
    defineSlotArray(table, kSlotNodes, n, sizeof(node), kDskNode);
    defineSlotArray(table, kSlotTransforms, n, sizeof(NodeTransform), kDskNodeTransform);
    for (uint32_t i = 0; i < n; ++i) {
      at(i).Reset();
      at(i).SetName(rows[i].first);
      transform(i).Reset();
      transform(i).SetBasePosition(CVector(static_cast<float>(i), 0, 0));
    }
    int lastRoot = -1;
    for (uint32_t i = 0; i < n; ++i) {
      const int parent = rows[i].second;
      if (parent < 0) {
        if (lastRoot >= 0) at(static_cast<uint32_t>(lastRoot)).SetNextSibling(static_cast<uint16_t>(i));
        lastRoot = static_cast<int>(i);
        continue;
      }
      at(i).SetParent(static_cast<uint16_t>(parent));
      node& p = at(static_cast<uint32_t>(parent));
      if (p.firstChild() == kNone) {
        p.SetFirstChild(static_cast<uint16_t>(i));
      } else {
        uint16_t c = p.firstChild();
        while (at(c).nextSibling() != kNone) c = at(c).nextSibling();
        at(c).SetNextSibling(static_cast<uint16_t>(i));
      }
    }
  }

  node& at(uint32_t i) { return table.SlotRecords<node>(kSlotNodes)[i]; }
  NodeTransform& transform(uint32_t i) { return table.SlotRecords<NodeTransform>(kSlotTransforms)[i]; }
  uint16_t index(const std::string& name) {
    for (uint32_t i = 0; i < table.SlotCount(kSlotNodes); ++i)
      if (at(i).name() == name) return static_cast<uint16_t>(i);
    return kNone;
  }

  // The tree as text, walked from node 0: "name(children) next ...", each node once.
  std::string outline() {
    std::set<uint16_t> seen;
    std::function<std::string(uint16_t, uint16_t)> chain = [&](uint16_t first, uint16_t parent) {
      std::string text;
      for (uint16_t n = first; n != kNone && n < table.SlotCount(kSlotNodes); n = at(n).nextSibling()) {
        if (!seen.insert(n).second) return text + "LOOP";
        if (at(n).parent() != parent) text += "!";
        text += at(n).name();
        if (at(n).firstChild() != kNone) text += "(" + chain(at(n).firstChild(), n) + ")";
        if (at(n).nextSibling() != kNone) text += " ";
      }
      return text;
    };
    std::string text = chain(0, kNone);
    if (seen.size() != table.SlotCount(kSlotNodes)) text += " UNREACHED";
    return text;
  }

  CDskTbl table;
};

TEST(TableRows, SiblingsAreFoundFromAnyNodeOfTheChain) {
  Tree t({{"root", -1}, {"a", 0}, {"b", 0}, {"c", 0}, {"top2", -1}});
  const uint16_t a = t.index("a"), b = t.index("b"), c = t.index("c");
  EXPECT_EQ(firstSibling(t.table, c), a);
  EXPECT_EQ(previousSibling(t.table, c), b);
  EXPECT_EQ(previousSibling(t.table, a), kNone);
  EXPECT_EQ(lastSibling(t.table, a), c);
  EXPECT_EQ(firstSibling(t.table, t.index("top2")), 0) << "a chain without parent, followed backwards";
  EXPECT_EQ(lastSibling(t.table, 0), t.index("top2"));
  EXPECT_EQ(firstSibling(t.table, 99), kNone);
}

TEST(TableRows, RemovedNodesLeaveEveryOtherNodeReachable) {
  struct Row {
    const char* removed;
    const char* outline;
  } rows[] = {
      // "door" is its parent's first child and has children of its own.
      {"door", "room(knob lock(key) window) hall"},
      {"window", "room(door(knob lock(key))) hall"},
      {"lock", "room(door(knob key) window) hall"},
      {"room", "door(knob lock(key)) window hall"},
      {"hall", "room(door(knob lock(key)) window)"},
  };
  for (const Row& row : rows) {
    Tree t({{"room", -1}, {"door", 0}, {"knob", 1}, {"lock", 1}, {"key", 3}, {"window", 0}, {"hall", -1}});
    if (std::string(row.removed) == "room") {
      // Node 0 goes: the walk starts from the new node 0.
      ASSERT_EQ(removeNodes(t.table, 0, 1), 1);
      EXPECT_EQ(t.outline(), row.outline);
      continue;
    }
    ASSERT_EQ(removeNodes(t.table, t.index(row.removed), 1), 1) << row.removed;
    EXPECT_EQ(t.table.SlotCount(kSlotNodes), 6u);
    EXPECT_EQ(t.table.SlotCount(kSlotTransforms), 6u);
    EXPECT_EQ(t.outline(), row.outline) << row.removed;
  }
}

TEST(TableRows, ReferencesAboveTheRemovedNodeMoveDownAndToItBecomeNone) {
  Tree t({{"root", -1}, {"a", 0}, {"b", 0}, {"c", 0}});
  defineSlotArray(t.table, kSlotCameras, 2, sizeof(camera), kDskCamera);
  camera* cameras = t.table.SlotRecords<camera>(kSlotCameras);
  cameras[0].Reset();
  cameras[0].SetNode(3);
  cameras[0].SetTargetNode(2);
  cameras[1].Reset();
  cameras[1].SetNode(1);
  cameras[1].SetTargetNode(kNone);
  defineSlotArray(t.table, kSlotLights, 1, sizeof(light), kDskLight);
  light* lamp = t.table.SlotRecords<light>(kSlotLights);
  lamp->Reset();
  lamp->SetNode(3);
  ViewState view = t.table.viewState();
  view.SetCurrentNode(3);
  t.table.SetViewState(view);

  ASSERT_EQ(removeNodes(t.table, 2, 1), 1);
  cameras = t.table.SlotRecords<camera>(kSlotCameras);
  EXPECT_EQ(cameras[0].node(), 2);
  EXPECT_EQ(cameras[0].targetNode(), kNone);
  EXPECT_EQ(cameras[1].node(), 1);
  EXPECT_EQ(cameras[1].targetNode(), kNone);
  EXPECT_EQ(t.table.SlotRecords<light>(kSlotLights)->node(), 2);
  EXPECT_EQ(t.table.viewState().currentNode(), 2);
  EXPECT_FLOAT_EQ(t.transform(2).basePosition().x, 3.0f) << "the transforms move with their nodes";
  EXPECT_EQ(t.outline(), "root(a c)");

  EXPECT_EQ(removeNodes(t.table, 3, 1), 0) << "outside the array";
  EXPECT_EQ(removeNodes(t.table, 2, 2), 0) << "a range past the end";
  EXPECT_EQ(t.table.SlotCount(kSlotNodes), 3u);
}

TEST(TableRows, InsertedRowsAreFreshAndDeletedRowsLeaveTheRestInOrder) {
  Tree t({{"root", -1}, {"a", 0}});
  ASSERT_EQ(insertNodes(t.table, -1, 2), 2);
  EXPECT_EQ(t.table.SlotCount(kSlotNodes), 4u);
  EXPECT_EQ(t.table.SlotCount(kSlotTransforms), 4u);
  EXPECT_EQ(t.at(3).parent(), kNone);
  EXPECT_EQ(t.at(3).typeIndex(), kNone);
  EXPECT_FLOAT_EQ(t.transform(3).baseScale().x, 1.0f);
  EXPECT_EQ(t.at(1).name(), "a");
  ASSERT_EQ(insertObjects(t.table, -1, 2), 0);
  const object* objects = t.table.SlotRecords<object>(kSlotObjects);
  ASSERT_NE(objects, nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(objects[i].vertices(), kNone);
    EXPECT_EQ(objects[i].morphKeys(), kNone);
  }
  const uint16_t d = t.table.Add(5, 4, kDskHideKeys);
  uint32_t* values = t.table.Records<uint32_t>(d);
  for (uint32_t i = 0; i < 5; ++i) values[i] = 10 + i;
  ASSERT_EQ(deleteRows(t.table, d, 4, 1, 2), 1);
  ASSERT_EQ(t.table.Count(d), 3u);
  values = t.table.Records<uint32_t>(d);
  EXPECT_EQ(std::vector<uint32_t>(values, values + 3), (std::vector<uint32_t>{10, 13, 14}));
  EXPECT_EQ(deleteRows(t.table, d, 4, 2, 2), 0);
  EXPECT_EQ(t.table.Count(d), 3u);
}

}  // namespace
