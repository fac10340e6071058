// Persistent forms of the header (directory, view state, settings) and MarkSpecialNodes.
#include <gtest/gtest.h>

#include <vector>

#include "scene/dsktbl.h"

namespace {

// Writes a table's header state into records held in the table's own slots, reads it back, and
// compares both directions with fixed ids and values. The Sync calls take 0 to write and 1 to
// read, so a round trip sets the header, writes, resets the header and only then reads. The last
// tests build a small node tree and check which nodes MarkSpecialNodes flags, starting from node
// 0.
class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override { table.Create(kDskDefaultCapacity, kDskDefaultCapacity); }
  // Returns an empty list when the slot has no records: a null pointer ends the loop before the
  // count is asked for.
  std::vector<std::pair<uint16_t, uint32_t>> pairs(int slot) {
    std::vector<std::pair<uint16_t, uint32_t>> out;
    const auto* entries = table.SlotRecords<DskIdPair>(slot);
    for (uint32_t i = 0; entries && i < table.SlotCount(slot); ++i) out.push_back({entries[i].id(), entries[i].value()});
    return out;
  }
  CDskTbl table;
};

TEST_F(SyncTest, DirectoryIsWrittenInItsOrderAndNamesItself) {
  // Each slot gets 100 plus its own number, so a value in the records tells where it came from:
  // 113 under id 24 is slot 13.
  for (int slot = 1; slot < kSlotCount; ++slot) table.SetSlotIndex(slot, static_cast<uint16_t>(100 + slot));
  ASSERT_EQ(table.SyncDirectory(0), 1);
  const uint16_t self = table.slotIndex(kSlotDirectory);
  ASSERT_NE(self, kNone);
  EXPECT_EQ(table.Descriptor(self)->type(), kDskIdPairs);
  // Order counts here, and the ids do not ascend. The list is 18 pairs and a closing zero pair;
  // slot 15 gets no entry, so 115 is absent.
  const std::vector<std::pair<uint16_t, uint32_t>> expected = {
      {2, self}, {24, 113}, {10, 101}, {11, 102}, {13, 103}, {28, 104}, {14, 106}, {18, 107}, {31, 108}, {20, 109},
      {21, 110}, {22, 111}, {23, 112}, {25, 114}, {27, 116}, {29, 117}, {30, 105}, {40, 118}, {0, 0}};
  EXPECT_EQ(pairs(kSlotDirectory), expected);
  // Rewriting reuses the directory's own descriptor.
  const uint16_t count = table.descriptorCount();
  ASSERT_EQ(table.SyncDirectory(0), 1);
  EXPECT_EQ(table.slotIndex(kSlotDirectory), self);
  EXPECT_EQ(table.descriptorCount(), count);
}

TEST_F(SyncTest, DirectoryReadRestoresKnownIdsExcept21) {
  for (int slot = 1; slot < kSlotCount; ++slot) table.SetSlotIndex(slot, static_cast<uint16_t>(100 + slot));
  ASSERT_EQ(table.SyncDirectory(0), 1);
  auto* entries = table.SlotRecords<DskIdPair>(kSlotDirectory);
  // Index 18 is the closing zero pair, so the list read below has no terminator and its last
  // record must still be taken.
  entries[18].SetId(26);  // the legacy ambient slot of an old file
  entries[18].SetValue(77);
  // Starting at 1 leaves the directory's own slot set; without it the read would have nothing to
  // read from.
  for (int slot = 1; slot < kSlotCount; ++slot) table.SetSlotIndex(slot, kNone);
  ASSERT_EQ(table.SyncDirectory(1), 1);
  EXPECT_EQ(table.slotIndex(kSlotCameras), 101);
  EXPECT_EQ(table.slotIndex(kSlotStrips), 105);
  EXPECT_EQ(table.slotIndex(kSlotReserved31), 108);
  EXPECT_EQ(table.slotIndex(kSlotReserved20), 109);
  // The write stored 110 under id 21, but the read passes over it, so the slot keeps the kNone set
  // above.
  EXPECT_EQ(table.slotIndex(kSlotReserved21), kNone);
  EXPECT_EQ(table.slotIndex(kSlotLegacyAmbient), 77);
  EXPECT_EQ(table.slotIndex(kSlotExtension), 118);
  CDskTbl empty;
  empty.Create(8, 8);
  // A missing directory is a failure, unlike missing view state or settings, whose reads return 1.
  EXPECT_EQ(empty.SyncDirectory(1), 0);
}

TEST_F(SyncTest, ViewStateRoundTripKeepsReservedValues) {
  ViewState v = table.viewState();
  v.SetCurrentCamera(3);
  v.SetCurrentNode(5);
  v.SetSelectedView(2);
  lv::packed::store<uint16_t>(&v, offsetof(ViewState, reserved35_), 11);
  lv::packed::store<uint16_t>(&v, offsetof(ViewState, reserved31_), 12);
  lv::packed::store<uint16_t>(&v, offsetof(ViewState, reserved32_), 13);
  table.SetViewState(v);
  ASSERT_EQ(table.SyncViewState(0), 1);
  // Records go by ascending id, whatever order the fields were set in: the node is 30, the camera
  // 33.
  const std::vector<std::pair<uint16_t, uint32_t>> expected = {{30, 5}, {31, 12}, {32, 13},
                                                               {33, 3}, {34, 2},  {35, 11}};
  EXPECT_EQ(pairs(kSlotViewState), expected);
  ViewState reset;
  reset.Reset();
  table.SetViewState(reset);
  ASSERT_EQ(table.SyncViewState(1), 1);
  const ViewState back = table.viewState();
  EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0);
}

TEST_F(SyncTest, SettingsRoundTripAllThirteenValues) {
  SceneSettings s = table.settings();
  // Raw values keep the float slots as bit patterns, so no conversion can alter them on the way.
  for (size_t slot = 0; slot < SceneSettings::kSlots; ++slot) s.SetRaw(slot, 0x1000 + slot);
  table.SetSettings(s);
  ASSERT_EQ(table.SyncSettings(0), 1);
  const uint16_t index = table.slotIndex(kSlotSettings);
  EXPECT_EQ(table.Descriptor(index)->type(), kDskIdValues);
  // A record takes 6 bytes, a 16-bit id and a 32-bit value, so 13 settings fill 78 bytes.
  EXPECT_EQ(table.Descriptor(index)->bytes(), 13u * 6);
  const auto* entries = table.Records<DskIdValue>(index);
  // Ids are listed by slot and do not follow slot order: slot 6 has id 50 and slot 12 has id 7.
  const uint16_t ids[] = {1, 2, 3, 4, 5, 6, 50, 20, 21, 31, 30, 32, 7};
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(entries[i].id(), ids[i]);
    EXPECT_EQ(entries[i].value(), 0x1000 + i);
  }
  SceneSettings reset;
  reset.Reset();
  table.SetSettings(reset);
  ASSERT_EQ(table.SyncSettings(1), 1);
  const SceneSettings back = table.settings();
  EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

TEST(SettingsDefaults, AsTheHeaderTableGives) {
  SceneSettings s;
  s.Reset();
  const int32_t ints[] = {1, 0, 1, 0, 0, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.intValue(i), ints[i]) << i;
  EXPECT_EQ(s.floatValue(SceneSettings::kAmbientBrightening), 0.25f);
  EXPECT_EQ(s.intValue(SceneSettings::kTimeBased), 1);
  EXPECT_EQ(s.floatValue(SceneSettings::kFrameMilliseconds), 40.0f);
  EXPECT_EQ(s.intValue(9), 0);
  EXPECT_EQ(s.intValue(10), 0);
  EXPECT_EQ(s.floatValue(SceneSettings::kKeptFloat), 1000.0f);
  EXPECT_EQ(s.intValue(12), 0);
  ViewState v;
  v.Reset();
  // These are the fields in memory order, not in the order of the record ids.
  const uint16_t expected[6] = {0, kNone, kNone, kNone, 0, 1};
  EXPECT_EQ(std::memcmp(&v, expected, sizeof expected), 0);
}

TEST_F(SyncTest, MissingViewStateAndSettingsLeaveTheHeader) {
  ViewState v = table.viewState();
  v.SetCurrentCamera(9);
  table.SetViewState(v);
  // Nothing was written beforehand, so both reads find no records and still succeed.
  EXPECT_EQ(table.SyncViewState(1), 1);
  EXPECT_EQ(table.SyncSettings(1), 1);
  EXPECT_EQ(table.viewState().currentCamera(), 9);
}

// A tree: 0 root dummy; children 1 ">>cam" (camera) with child 2 (mesh), 3 ">>dummy" with
// child 4 (dummy) whose child 5 is a mesh; 6 "<<mesh" without type index; 7 plain mesh.
class SpecialNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Create(64, 64);
    // The node pointer below points into this block, so it can be taken only after the array is
    // added.
    table.SetSlotIndex(kSlotNodes, table.Add(8, sizeof(node), kDskNode));
    nodes = table.SlotRecords<node>(kSlotNodes);
    for (int i = 0; i < 8; ++i) nodes[i].Reset();
    define(0, "root", kNodeDummy, 0, kNone, kNone, 1);
    define(1, ">>cam", kNodeCamera, kNone, 0, 3, 2);
    define(2, "lens", kNodeObject, 0, 1, kNone, kNone);
    define(3, ">>dummy", kNodeDummy, kNone, 0, 6, 4);
    define(4, "inner", kNodeDummy, kNone, 3, kNone, 5);
    define(5, "deep", kNodeObject2, 1, 4, kNone, kNone);
    define(6, "<<mesh", kNodeObject, kNone, 0, 7, kNone);
    define(7, "plain", kNodeObject, 2, 0, kNone, kNone);
  }
  void define(int i, const char* name, uint8_t type, uint16_t typeIndex, uint16_t parent, uint16_t next,
              uint16_t child) {
    nodes[i].SetName(name);
    nodes[i].SetType(type);
    nodes[i].SetTypeIndex(typeIndex);
    nodes[i].SetParent(parent);
    nodes[i].SetNextSibling(next);
    nodes[i].SetFirstChild(child);
  }
  // Both bits must be set; a node with just one of them counts as unmarked.
  bool marked(int i) { return (nodes[i].flags() & 0x300) == 0x300; }
  CDskTbl table;
  node* nodes = nullptr;
};

TEST_F(SpecialNodes, MarksMeshesBelowOverlayDummiesOnly) {
  MarkSpecialNodes(table, 0, 0);
  EXPECT_FALSE(marked(0));
  EXPECT_FALSE(marked(1));  // a ">>" camera is no overlay root
  EXPECT_FALSE(marked(2));
  EXPECT_TRUE(marked(3));
  // The name has no prefix: the mark comes down from node 3 and passes on to node 5.
  EXPECT_TRUE(marked(4));
  EXPECT_TRUE(marked(5));
  EXPECT_FALSE(marked(6));  // a mesh node without mesh
  EXPECT_FALSE(marked(7));
  EXPECT_EQ(nodes[3].flags() & ~0x300u, 0u);
}

TEST_F(SpecialNodes, InheritedFlagAndCyclesTerminate) {
  // The siblings now run 1, 3, 6, 7 and back to 1; a walk that did not notice visited nodes would
  // never return.
  nodes[7].SetNextSibling(1);  // a cycle in the sibling chain
  nodes[5].SetFirstChild(3);   // and one through a child link
  // The last argument 1 starts the walk as if already below an overlay dummy, so nodes 0 and 7 are
  // marked without a prefix. Camera 1 stays unmarked but still hands the state to its child, node
  // 2.
  MarkSpecialNodes(table, 0, 1);
  EXPECT_TRUE(marked(0));
  EXPECT_FALSE(marked(1));
  EXPECT_TRUE(marked(2));
  EXPECT_TRUE(marked(7));
}
}  // namespace
