// CDskTbl: the descriptor array and the blocks it owns.
#include "scene/dsktbl.h"

#include <cstring>

#include "core/trace.h"

CDskTbl::CDskTbl() {
  // Zeroing the whole packed header gives descriptor array handle 0 and capacity 0, so Free and
  // every look-up treat the new table as empty.
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  resetHeader();
}

CDskTbl::~CDskTbl() { Free(); }

void CDskTbl::resetHeader() {
  for (int slot = 0; slot < kSlotCount; ++slot) SetSlotIndex(slot, kNone);
  ViewState view = viewState();
  view.Reset();
  SetViewState(view);
  SceneSettings values = settings();
  values.Reset();
  SetSettings(values);
}

uint16_t CDskTbl::slotIndex(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return kNone;
  // Slots are consecutive 16-bit fields, so the position times 2 is the byte offset; slot 18 gives
  // 36, which is extension_ just after slots_[18].
  return lv::packed::load<uint16_t>(this, static_cast<size_t>(slot) * 2);
}

void CDskTbl::SetSlotIndex(int slot, uint16_t index) {
  if (slot < 0 || slot >= kSlotCount) return;
  lv::packed::store(this, static_cast<size_t>(slot) * 2, index);
}

DskDescriptor* CDskTbl::entries() const {
  return reinterpret_cast<DskDescriptor*>(dskLock(descriptorArray()));
}

void CDskTbl::Create(uint16_t capacity, uint16_t step) {
  Free();
  const uint32_t array = dskAlloc(static_cast<uint64_t>(capacity) * sizeof(DskDescriptor));
  // Capacity 0 is accepted without an array: the table then grows by step on first use.
  if (capacity != 0 && array == 0) return;  // stays freed: every access then fails cleanly
  SetDescriptorArray(array);
  SetCapacity(capacity);
  SetStep(step);
  SetDescriptorCount(0);
}

void CDskTbl::Free() {
  DskDescriptor* all = entries();
  // Runs to capacity, not descriptorCount: Swap can leave a block in an entry beyond the count,
  // and it would leak if the loop stopped there.
  for (uint32_t i = 0; all && i < capacity(); ++i) dskFree(all[i].block());
  dskFree(descriptorArray());
  SetDescriptorArray(0);
  SetDescriptorCount(0);
  SetCapacity(0);
  SetStep(0);
  resetHeader();
}

int CDskTbl::Realloc(uint32_t index) {
  if (index < capacity()) return 1;
  traceLog("DSK Realloc index = %d  Size = %d\n", static_cast<int>(index), capacity());
  // With step 0 the table has a fixed size, and the loop below would never end.
  if (step() == 0) return 0;
  // Grows by whole steps until index fits: capacity 8192, step 8192 and index 20000 give 16384,
  // then 24576. Kept in 32 bits so that passing 0xFFFF is seen instead of wrapping.
  uint32_t grown = capacity();
  while (grown <= index) grown += step();
  if (grown > 0xFFFF) return 0;  // no 16-bit capacity reaches this index
  const uint32_t array = dskAlloc(static_cast<uint64_t>(grown) * sizeof(DskDescriptor));
  if (array == 0) return 0;
  // Only the descriptors move; their blocks stay put behind the same handles, and the added
  // entries are zero. Any DskDescriptor pointer taken before the growth is invalid once the old
  // array is freed.
  if (DskDescriptor* old = entries())
    std::memcpy(dskLock(array), static_cast<void*>(old), static_cast<size_t>(capacity()) * sizeof(DskDescriptor));
  dskFree(descriptorArray());
  SetDescriptorArray(array);
  SetCapacity(static_cast<uint16_t>(grown));
  return 1;
}

// This overload may grow the array, so it can invalidate descriptor pointers the caller already
// holds. The const overload below never grows and returns null beyond the capacity.
DskDescriptor* CDskTbl::Descriptor(uint16_t index) {
  if (index == kNone || !Realloc(index)) return nullptr;
  return entries() + index;
}

const DskDescriptor* CDskTbl::Descriptor(uint16_t index) const {
  DskDescriptor* all = entries();
  if (index == kNone || index >= capacity() || !all) return nullptr;
  return all + index;
}

bool CDskTbl::Present(uint16_t index) const {
  const DskDescriptor* d = Descriptor(index);
  return d && d->count() != 0 && d->bytes() != 0;
}

unsigned char* CDskTbl::Block(uint16_t index) const {
  if (!Present(index)) return nullptr;
  const DskDescriptor* d = Descriptor(index);
  // A descriptor may declare more bytes than its block really has; such a block is withheld so
  // that nobody reads past its end.
  if (dskSize(d->block()) < d->bytes()) return nullptr;
  return dskLock(d->block());
}

uint32_t CDskTbl::Count(uint16_t index) const { return Present(index) ? Descriptor(index)->count() : 0; }

void CDskTbl::growCount(uint16_t index) {
  if (index >= descriptorCount()) SetDescriptorCount(static_cast<uint16_t>(index + 1));
}

namespace {
// A block for count x elementSize bytes: 0 (no block) for an empty array; false when the
// size overflows the limit or memory fails.
bool makeBlock(uint32_t count, uint32_t elementSize, uint32_t& bytes, uint32_t& handle) {
  uint64_t total = 0;
  if (!dskBlockBytes(count, elementSize, total)) return false;
  bytes = static_cast<uint32_t>(total);
  handle = total ? dskAlloc(total) : 0;
  return total == 0 || handle != 0;
}

// Leaves the flags alone: Set therefore keeps an entry's flags, while AddBlock and Insert zero the
// entry first and lose them.
void defineEntry(DskDescriptor& d, uint16_t index, uint32_t count, uint32_t bytes, uint16_t type, uint32_t block) {
  d.SetIndex(index);
  d.SetCount(count);
  d.SetBytes(bytes);
  d.SetType(type & 0xFF);
  d.SetBlock(block);
}
}  // namespace

uint16_t CDskTbl::Add(uint32_t count, uint32_t elementSize, uint16_t type) {
  // Makes room for the new entry before allocating, so a full table fails without creating a
  // block.
  if (!Descriptor(descriptorCount())) return kNone;
  uint32_t bytes = 0, block = 0;
  if (!makeBlock(count, elementSize, bytes, block)) return kNone;
  const uint16_t index = AddBlock(count, elementSize, type, block);
  if (index == kNone) dskFree(block);
  return index;
}

uint16_t CDskTbl::AddBlock(uint32_t count, uint32_t elementSize, uint16_t type, uint32_t block) {
  const uint16_t index = descriptorCount();
  DskDescriptor* d = Descriptor(index);
  uint64_t bytes = 0;
  // The block must match the size exactly. For an empty array that means handle 0, whose size
  // reads as 0.
  if (!d || !dskBlockBytes(count, elementSize, bytes) || dskSize(block) != bytes) return kNone;
  // The entry just past the count can still own a block, for instance after a Swap, so it is
  // released before being overwritten.
  dskFree(d->block());
  std::memset(static_cast<void*>(d), 0, sizeof(*d));
  defineEntry(*d, index, count, static_cast<uint32_t>(bytes), type, block);
  growCount(index);
  return index;
}

int CDskTbl::Set(uint16_t index, uint32_t count, uint32_t elementSize, uint16_t type) {
  DskDescriptor* d = Descriptor(index);
  if (!d) return 0;
  uint32_t bytes = 0, block = 0;
  if (!makeBlock(count, elementSize, bytes, block)) return 0;
  // The old block goes only after the new one exists, so a failed Set leaves the entry as it was.
  // The new block is zero-filled; old records are not carried over.
  dskFree(d->block());
  defineEntry(*d, index, count, bytes, type, block);
  growCount(index);
  return 1;
}

int CDskTbl::SetDescriptor(uint16_t index, const DskDescriptor& descriptor) {
  DskDescriptor* d = Descriptor(index);
  if (!d) return 0;
  // The table takes over the given descriptor's block. When both name the same handle, freeing it
  // would destroy the block being stored.
  if (d->block() != descriptor.block()) dskFree(d->block());
  std::memcpy(static_cast<void*>(d), &descriptor, sizeof(*d));
  d->SetIndex(index);
  growCount(index);
  return 1;
}

void CDskTbl::Clear(uint16_t index) {
  // Tests the capacity itself instead of calling Descriptor, which would grow the table just to
  // clear an entry. Flags, index and descriptorCount stay as they are.
  if (index == kNone || index >= capacity() || !entries()) return;
  DskDescriptor& d = entries()[index];
  dskFree(d.block());
  d.SetBlock(0);
  d.SetCount(0);
  d.SetBytes(0);
  d.SetType(0);
}

int32_t CDskTbl::Insert(uint16_t index, uint32_t elementSize, int32_t position, uint32_t n) {
  DskDescriptor* d = Descriptor(index);
  if (!d) return kNone;
  const uint32_t oldCount = d->count();
  const uint32_t at = (position < 0 || static_cast<uint32_t>(position) > oldCount) ? oldCount : position;
  uint64_t newCount = static_cast<uint64_t>(oldCount) + n;
  uint32_t bytes = 0, block = 0;
  if (newCount > 0xFFFFFFFFu || !makeBlock(static_cast<uint32_t>(newCount), elementSize, bytes, block)) return kNone;
  // Old elements before the position stay, the rest move up by n; a block shorter than
  // its count claims gives only what it holds.
  const unsigned char* old = dskLock(d->block());
  const uint64_t oldBytes = dskSize(d->block());
  // With 5 elements of 4 bytes, position 2 and n = 3, head is 8 and tail is 12: bytes 0 to 7 stay,
  // bytes 8 to 19 move to offset 20, and the 12 bytes between remain zero from the allocation.
  const uint64_t head = static_cast<uint64_t>(at) * elementSize;
  const uint64_t tail = static_cast<uint64_t>(oldCount - at) * elementSize;
  unsigned char* fresh = dskLock(block);
  if (old && fresh) {
    const uint64_t headCopy = head < oldBytes ? head : oldBytes;
    std::memcpy(fresh, old, headCopy);
    if (oldBytes > head) std::memcpy(fresh + head + static_cast<uint64_t>(n) * elementSize, old + head,
                                     tail < oldBytes - head ? tail : oldBytes - head);
  }
  // The type must be read before the entry is zeroed below.
  const uint16_t type = d->type();
  dskFree(d->block());
  std::memset(static_cast<void*>(d), 0, sizeof(*d));
  defineEntry(*d, index, static_cast<uint32_t>(newCount), bytes, type, block);
  growCount(index);
  return static_cast<int32_t>(at);
}

// Exchanges whole descriptors, block handles included, so ownership changes sides without copying
// or freeing pixels or records. A second Swap of the same index undoes it. Neither table's
// descriptorCount changes.
int CDskTbl::Swap(CDskTbl& other, uint16_t index) {
  DskDescriptor* mine = Descriptor(index);
  DskDescriptor* theirs = other.Descriptor(index);
  if (!mine || !theirs) return 0;
  DskDescriptor keep;
  std::memcpy(static_cast<void*>(&keep), mine, sizeof(keep));
  std::memcpy(static_cast<void*>(mine), theirs, sizeof(keep));
  std::memcpy(static_cast<void*>(theirs), &keep, sizeof(keep));
  return 1;
}

int CDskTbl::SwapAll(CDskTbl& other) {
  for (uint16_t i = 0; i < descriptorCount(); ++i) {
    const uint16_t type = Descriptor(i)->type();
    if (type == 0) continue;
    if (i >= other.descriptorCount()) return 0;
    // Entries whose types differ are passed over without an error. A return of 0 partway leaves
    // the earlier entries swapped.
    if (other.Descriptor(i)->type() == type && !Swap(other, i)) return 0;
  }
  return 1;
}

int CDskTbl::Copy(const CDskTbl& source) {
  // Copying a table onto itself must stop here, as Free would destroy the source.
  if (&source == this) return 1;
  Free();
  if (source.capacity() == 0 || !source.entries()) return 0;
  std::memcpy(static_cast<void*>(this), &source, sizeof(*this));
  // The raw header copy brought the source's array handle along. It must be dropped before any
  // Free, or this table would release the source's descriptors and blocks.
  SetDescriptorArray(0);
  SetCapacity(0);
  SetDescriptorCount(0);
  const uint32_t array = dskAlloc(static_cast<uint64_t>(source.capacity()) * sizeof(DskDescriptor));
  if (array == 0) {
    Free();
    return 0;
  }
  std::memcpy(dskLock(array), static_cast<void*>(source.entries()), source.capacity() * sizeof(DskDescriptor));
  SetDescriptorArray(array);
  SetCapacity(source.capacity());
  SetDescriptorCount(source.descriptorCount());
  DskDescriptor* all = entries();
  // All handles are zeroed before the first allocation, because a failure in the loop below calls
  // Free, which would otherwise free blocks that still belong to the source.
  for (uint32_t i = 0; i < capacity(); ++i) all[i].SetBlock(0);  // ours are made below
  for (uint32_t i = 0; i < capacity(); ++i) {
    const uint32_t from = source.entries()[i].block();
    const uint64_t bytes = dskSize(from);
    // An entry with no live block keeps its copied count and byte size but gets handle 0, so Block
    // returns null for it.
    if (bytes == 0) continue;
    const uint32_t copy = dskAlloc(bytes);
    if (copy == 0) {
      Free();
      return 0;
    }
    std::memcpy(dskLock(copy), dskLock(from), bytes);
    all[i].SetBlock(copy);
  }
  return 1;
}
