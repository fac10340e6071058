#include "platform/handles.h"

#include <vector>

// A handle is (generation << 20) | (slot + 1): a slot that is reused gets a new
// generation, so a stale handle never resolves to the object that took its slot.
namespace {
constexpr uint32_t kSlotBits = 20;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = (1u << (32 - kSlotBits)) - 1;

struct Slot {
  void* object = nullptr;
  uint32_t generation = 0;
  uint32_t kind = 0;
};

struct HandleTable {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  uint32_t live = 0;
};

// Never destroyed: objects that outlive the program's static destructors (the batch
// job's last scene, which the system takes back at exit) keep their handles in it, and
// a handle released during exit must still find the table.
HandleTable& table() {
  static HandleTable* const t = new HandleTable;
  return *t;
}

bool decode(uint32_t handle, uint32_t& slot, uint32_t& generation) {
  uint32_t low = handle & kSlotMask;
  if (low == 0) return false;
  slot = low - 1;
  generation = handle >> kSlotBits;
  return slot < table().slots.size();
}
}  // namespace

extern "C" uint32_t lvHandleCreate(void* object, uint32_t kind) {
  if (!object) return 0;
  HandleTable& t = table();
  uint32_t slot;
  if (!t.freeSlots.empty()) {
    slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.slots.size() >= kSlotMask) return 0;
    slot = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  Slot& s = t.slots[slot];
  s.object = object;
  s.kind = kind;
  ++t.live;
  return (s.generation << kSlotBits) | (slot + 1);
}

extern "C" void* lvHandleResolve(uint32_t handle, uint32_t kind) {
  uint32_t slot, generation;
  if (!decode(handle, slot, generation)) return nullptr;
  const Slot& s = table().slots[slot];
  return s.generation == generation && s.kind == kind ? s.object : nullptr;
}

extern "C" void lvHandleRelease(uint32_t handle, uint32_t kind) {
  uint32_t slot, generation;
  if (!decode(handle, slot, generation)) return;
  HandleTable& t = table();
  Slot& s = t.slots[slot];
  if (s.generation != generation || !s.object || s.kind != kind) return;
  s.object = nullptr;
  s.kind = 0;
  s.generation = (s.generation + 1) & kGenerationMask;
  t.freeSlots.push_back(slot);
  --t.live;
}

extern "C" uint32_t lvHandleCount(void) { return table().live; }
