// CDskTbl: descriptor array, blocks and their handles, growth limits, insert, swap, copy.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/handles.h"
#include "scene/dskmemory.h"
#include "scene/dsktbl.h"

namespace {

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override { table.Create(kDskDefaultCapacity, kDskDefaultCapacity); }
  CDskTbl table;
};

TEST(TableFresh, NeverCreatedAnswersNoneAndGrowsOnlyWithAStep) {
  CDskTbl fresh;
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(fresh.slotIndex(slot), kNone) << slot;
  EXPECT_FALSE(fresh.SlotPresent(kSlotNodes));
  EXPECT_EQ(fresh.capacity(), 0);
  EXPECT_EQ(fresh.Realloc(0), 0);  // step 0: no capacity can be reached
  EXPECT_EQ(fresh.Add(1, 4, kDskIdPairs), kNone);
  fresh.SetStep(8192);
  EXPECT_EQ(fresh.Realloc(0), 1);
  EXPECT_EQ(fresh.capacity(), 8192);
  EXPECT_EQ(fresh.viewState().currentCamera(), 0);
  EXPECT_EQ(fresh.viewState().currentNode(), kNone);
}

TEST_F(TableTest, AddMakesZeroFilledBlocksBehindHandles) {
  const uint16_t nodes = table.Add(3, sizeof(node), kDskNode);
  ASSERT_EQ(nodes, 0);
  EXPECT_EQ(table.descriptorCount(), 1);
  const DskDescriptor* d = table.Descriptor(nodes);
  EXPECT_EQ(d->index(), 0);
  EXPECT_EQ(d->count(), 3u);
  EXPECT_EQ(d->bytes(), 3u * 114);
  EXPECT_EQ(d->type(), kDskNode);
  EXPECT_EQ(d->flags(), 0);
  const unsigned char* block = static_cast<unsigned char*>(lvHandleResolve(d->block(), LV_HANDLE_SCENE_BLOCK));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block, table.Block(nodes));
  for (uint32_t i = 0; i < d->bytes(); ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_NE(table.Records<node>(nodes), nullptr);
  EXPECT_EQ(table.Add(1, 268, kDskNodeTransform), 1);
  EXPECT_EQ(table.descriptorCount(), 2);
}

// A block made without a handle (on a worker thread, say) and bound on the table's
// thread: the table takes it only when its size is the entry's.
TEST_F(TableTest, AddBlockTakesABoundBlockOfExactlyTheEntrysSize) {
  unsigned char* data = dskAllocUnbound(24);
  ASSERT_NE(data, nullptr);
  for (int i = 0; i < 24; ++i) ASSERT_EQ(data[i], 0) << i;
  data[23] = 7;
  const uint32_t block = dskBind(data);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(dskLock(block), data);
  EXPECT_EQ(table.AddBlock(5, 4, kDskTexturePixels, block), kNone);  // 20 bytes: refused, still ours
  EXPECT_EQ(dskSize(block), 24u);
  const uint16_t index = table.AddBlock(8, 3, kDskTexturePixels, block);
  ASSERT_NE(index, kNone);
  EXPECT_EQ(table.Descriptor(index)->bytes(), 24u);
  EXPECT_EQ(table.Descriptor(index)->count(), 8u);
  EXPECT_EQ(static_cast<unsigned char*>(table.Block(index)), data);
  EXPECT_EQ(static_cast<unsigned char*>(table.Block(index))[23], 7);
  EXPECT_EQ(table.AddBlock(0, 4, kDskLight, 0), index + 1);  // no bytes, no block
  dskFreeUnbound(dskAllocUnbound(16));  // unbound memory freed as such
  EXPECT_EQ(dskAllocUnbound(0), nullptr);
}

TEST_F(TableTest, PresenceNeedsSlotCountAndBytes) {
  const uint16_t empty = table.Add(0, sizeof(light), kDskLight);
  ASSERT_NE(empty, kNone);
  EXPECT_EQ(table.Descriptor(empty)->block(), 0u);  // no block for no bytes
  EXPECT_FALSE(table.Present(empty));
  const uint16_t sizeless = table.Add(5, 0, kDskLight);
  EXPECT_FALSE(table.Present(sizeless));
  const uint16_t real = table.Add(2, sizeof(light), kDskLight);
  EXPECT_TRUE(table.Present(real));
  EXPECT_FALSE(table.Present(kNone));
  EXPECT_FALSE(table.Present(9000));  // beyond the capacity
  table.SetSlotIndex(kSlotLights, empty);
  EXPECT_FALSE(table.SlotPresent(kSlotLights));
  EXPECT_EQ(table.SlotRecords<light>(kSlotLights), nullptr);
  table.SetSlotIndex(kSlotLights, real);
  EXPECT_TRUE(table.SlotPresent(kSlotLights));
  EXPECT_EQ(table.SlotCount(kSlotLights), 2u);
}

TEST_F(TableTest, ReadersRefuseBlocksShorterThanTheirCount) {
  const uint16_t index = table.Add(4, sizeof(camera), kDskCamera);
  table.Descriptor(index)->SetCount(5);  // claims more than its block holds, as a damaged file might
  EXPECT_EQ(table.Records<camera>(index), nullptr);
  table.Descriptor(index)->SetBytes(5 * 65);
  EXPECT_EQ(table.Block(index), nullptr);
}

TEST_F(TableTest, OversizedBlocksAreRefusedWithoutOverflow) {
  const uint16_t before = table.descriptorCount();
  // 0x10000000 x 0x100 wraps to 0 in 32 bits.
  EXPECT_EQ(table.Add(0x10000000u, 0x100u, kDskTexturePixels), kNone);
  EXPECT_EQ(table.Add(0xFFFFFFFFu, 2, kDskTexturePixels), kNone);
  EXPECT_EQ(table.Add(1, 0x80000000u, kDskTexturePixels), kNone);
  EXPECT_EQ(table.descriptorCount(), before);
  const uint16_t index = table.Add(2, 8, kDskTexturePixels);
  const uint32_t block = table.Descriptor(index)->block();
  EXPECT_EQ(table.Set(index, 0x10000000u, 0x100u, kDskTexturePixels), 0);
  EXPECT_EQ(table.Descriptor(index)->block(), block);  // the old array survives a refused Set
  EXPECT_EQ(table.Insert(index, 0x80000000u, -1, 1), kNone);
}

TEST(TableGrowth, CapacityGrowsInStepsUpToTheSixteenBitLimit) {
  CDskTbl table;
  table.Create(8192, 8192);
  EXPECT_EQ(table.Realloc(8191), 1);
  EXPECT_EQ(table.capacity(), 8192);
  EXPECT_EQ(table.Realloc(20000), 1);
  EXPECT_EQ(table.capacity(), 24576);
  EXPECT_EQ(table.Realloc(57343), 1);
  EXPECT_EQ(table.capacity(), 57344);
  EXPECT_EQ(table.Realloc(57344), 0);
  EXPECT_EQ(table.capacity(), 57344);
  EXPECT_EQ(table.Set(60000, 1, 4, kDskIdPairs), 0);
}

TEST(TableGrowth, EntriesSurviveGrowth) {
  CDskTbl table;
  table.Create(2, 2);
  const uint16_t a = table.Add(1, 4, kDskIdPairs);
  const uint16_t b = table.Add(1, 4, kDskIdPairs);
  table.Block(b)[0] = 42;
  const uint16_t c = table.Add(3, 4, kDskIdPairs);  // index 2: the array grows to 4
  EXPECT_EQ(table.capacity(), 4);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(table.Count(a), 1u);
  EXPECT_EQ(table.Block(b)[0], 42);
}

TEST_F(TableTest, SetClearAndFreeReleaseHandles) {
  const uint32_t live = lvHandleCount();
  const uint16_t index = table.Add(4, 10, kDskPalette);
  const uint32_t first = table.Descriptor(index)->block();
  table.Descriptor(index)->SetFlags(kDescNotStored);
  table.Descriptor(index)->SetLayout(1);
  ASSERT_EQ(table.Set(index, 2, 768, kDskPalette), 1);
  EXPECT_EQ(lvHandleResolve(first, LV_HANDLE_SCENE_BLOCK), nullptr);
  EXPECT_EQ(table.Descriptor(index)->bytes(), 1536u);
  EXPECT_EQ(table.Descriptor(index)->flags(), kDescNotStored);  // flags and mark stay
  EXPECT_EQ(table.Descriptor(index)->layout(), 1);
  ASSERT_EQ(table.Set(20, 1, 4, kDskIdPairs), 1);
  EXPECT_EQ(table.descriptorCount(), 21);
  EXPECT_EQ(table.Set(kNone, 1, 4, kDskIdPairs), 0);

  const uint32_t second = table.Descriptor(index)->block();
  table.Clear(index);
  EXPECT_EQ(lvHandleResolve(second, LV_HANDLE_SCENE_BLOCK), nullptr);
  EXPECT_EQ(table.Descriptor(index)->count(), 0u);
  EXPECT_EQ(table.Descriptor(index)->type(), 0);
  table.Clear(kNone);
  table.Clear(9000);

  const uint32_t third = table.Descriptor(20)->block();
  table.Free();
  EXPECT_EQ(lvHandleResolve(third, LV_HANDLE_SCENE_BLOCK), nullptr);
  EXPECT_EQ(lvHandleCount(), live - 1);  // every block and the descriptor array itself
  EXPECT_EQ(table.capacity(), 0);
  EXPECT_EQ(table.descriptorCount(), 0);
}

TEST_F(TableTest, SetDescriptorTakesOverTheBlock) {
  CDskTbl other;
  other.Create(16, 16);
  const uint16_t from = other.Add(2, 4, kDskIdPairs);
  other.Block(from)[0] = 7;
  DskDescriptor moved = *other.Descriptor(from);
  other.Descriptor(from)->SetBlock(0);  // the block now belongs to table
  const uint16_t old = table.Add(1, 4, kDskIdPairs);
  const uint32_t oldBlock = table.Descriptor(old)->block();
  ASSERT_EQ(table.SetDescriptor(old, moved), 1);
  EXPECT_EQ(lvHandleResolve(oldBlock, LV_HANDLE_SCENE_BLOCK), nullptr);
  EXPECT_EQ(table.Block(old)[0], 7);
  const DskDescriptor same = *table.Descriptor(old);
  ASSERT_EQ(table.SetDescriptor(old, same), 1);  // its own block again: kept
  EXPECT_EQ(table.Block(old)[0], 7);
  moved.SetBlock(0);
  ASSERT_EQ(table.SetDescriptor(30, moved), 1);
  EXPECT_EQ(table.Descriptor(30)->index(), 30);
  EXPECT_EQ(table.descriptorCount(), 31);
}

TEST_F(TableTest, InsertPlacesZeroElementsAndResetsFlags) {
  const uint16_t index = table.Add(3, 2, kDskHideKeys);
  unsigned char* b = table.Block(index);
  const unsigned char values[] = {1, 1, 2, 2, 3, 3};
  std::memcpy(b, values, 6);
  table.Descriptor(index)->SetFlags(3);
  table.Descriptor(index)->SetLayout(1);
  EXPECT_EQ(table.Insert(index, 2, 1, 2), 1);
  const unsigned char middle[] = {1, 1, 0, 0, 0, 0, 2, 2, 3, 3};
  EXPECT_EQ(table.Descriptor(index)->count(), 5u);
  EXPECT_EQ(std::memcmp(table.Block(index), middle, 10), 0);
  EXPECT_EQ(table.Descriptor(index)->type(), kDskHideKeys);
  EXPECT_EQ(table.Descriptor(index)->flags(), 0);
  EXPECT_EQ(table.Descriptor(index)->layout(), 0);
  EXPECT_EQ(table.Insert(index, 2, -1, 1), 5);   // negative: appended
  EXPECT_EQ(table.Insert(index, 2, 100, 1), 6);  // beyond the end: appended
  EXPECT_EQ(table.Descriptor(index)->count(), 7u);
  EXPECT_EQ(table.Block(index)[10], 0);
  EXPECT_EQ(table.Insert(index, 2, 0, 1), 0);
  EXPECT_EQ(table.Block(index)[2], 1);
  EXPECT_EQ(table.Insert(kNone, 2, 0, 1), kNone);
}

TEST_F(TableTest, SwapAndSwapAll) {
  CDskTbl other;
  other.Create(64, 64);
  const uint16_t a = table.Add(1, 4, kDskIdPairs);
  const uint16_t b = table.Add(2, 4, kDskPalette);
  other.Add(5, 4, kDskIdPairs);
  other.Add(6, 4, kDskNode);  // type differs from table's descriptor 1
  const uint16_t countBefore = other.descriptorCount();
  ASSERT_EQ(table.SwapAll(other), 1);
  EXPECT_EQ(table.Descriptor(a)->count(), 5u);
  EXPECT_EQ(other.Descriptor(a)->count(), 1u);
  EXPECT_EQ(table.Descriptor(b)->count(), 2u);  // not swapped
  EXPECT_EQ(other.descriptorCount(), countBefore);
  table.Add(1, 4, kDskIdPairs);  // a third descriptor the other table does not have
  EXPECT_EQ(table.SwapAll(other), 0);
  EXPECT_EQ(table.Swap(other, 40), 1);
  EXPECT_EQ(table.Swap(other, kNone), 0);
}

TEST_F(TableTest, CopyIsDeep) {
  const uint16_t nodes = table.Add(2, sizeof(node), kDskNode);
  table.SetSlotIndex(kSlotNodes, nodes);
  table.SlotRecords<node>(kSlotNodes)[1].SetName("second");
  ViewState v = table.viewState();
  v.SetCurrentNode(1);
  table.SetViewState(v);
  table.Add(0, 4, kDskIdPairs);
  CDskTbl copy;
  ASSERT_EQ(copy.Copy(table), 1);
  EXPECT_EQ(copy.descriptorCount(), table.descriptorCount());
  EXPECT_EQ(copy.capacity(), table.capacity());
  EXPECT_EQ(copy.slotIndex(kSlotNodes), nodes);
  EXPECT_EQ(copy.viewState().currentNode(), 1);
  EXPECT_NE(copy.Descriptor(nodes)->block(), table.Descriptor(nodes)->block());
  EXPECT_NE(copy.descriptorArray(), table.descriptorArray());
  EXPECT_EQ(copy.SlotRecords<node>(kSlotNodes)[1].name(), "second");
  table.SlotRecords<node>(kSlotNodes)[1].SetName("changed");
  EXPECT_EQ(copy.SlotRecords<node>(kSlotNodes)[1].name(), "second");
  CDskTbl never;
  EXPECT_EQ(copy.Copy(never), 0);
  EXPECT_EQ(copy.capacity(), 0);
}

TEST(IndexListTest, AllocKeepsSameCountAndSorts) {
  IndexList list;
  uint16_t* v = list.Alloc(4);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(v[3], 0);
  v[0] = 9, v[1] = 3, v[2] = 7, v[3] = 1;
  EXPECT_EQ(list.Alloc(4), v);
  EXPECT_EQ(v[0], 9);
  list.Sort(3, [](const void* a, const void* b) {
    return int(*static_cast<const uint16_t*>(a)) - int(*static_cast<const uint16_t*>(b));
  });
  EXPECT_EQ(v[0], 3);
  EXPECT_EQ(v[1], 7);
  EXPECT_EQ(v[2], 9);
  EXPECT_EQ(v[3], 1);
  list.Free();
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.values, nullptr);
  list.Sort(2, nullptr);  // no block: nothing
}
}  // namespace
