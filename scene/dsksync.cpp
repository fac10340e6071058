// The persistent forms of the header: the directory of well-known slots, the view state
// pairs and the settings entries, each kept in a descriptor of the table itself.
#include <cstring>
#include <iterator>

#include "scene/dsktbl.h"

namespace {
struct SlotId {
  uint16_t id;
  int slot;
};

// Directory entries in the order they are written (the nineteenth entry stays zero).
constexpr SlotId kDirectoryOrder[] = {
    {2, kSlotDirectory},   {24, kSlotViewState},   {10, kSlotCameras},      {11, kSlotObjects},
    {13, kSlotNodes},      {28, kSlotTransforms},  {14, kSlotLights},       {18, kSlotMaterials},
    {31, kSlotReserved31}, {20, kSlotReserved20},  {21, kSlotReserved21},   {22, kSlotViewRecords},
    {23, kSlotFrameRange}, {25, kSlotPalette},     {27, kSlotEnvironment},  {29, kSlotSettings},
    {30, kSlotStrips},     {40, kSlotExtension},
};
constexpr uint32_t kDirectoryEntries = 19;

// Ids restored when the directory is read: not 2 (the directory itself) nor 21; but 26,
// the legacy ambient colour that only old files carry.
int restoredSlot(uint16_t id) {
  switch (id) {
    case 10: return kSlotCameras;
    case 11: return kSlotObjects;
    case 13: return kSlotNodes;
    case 14: return kSlotLights;
    case 18: return kSlotMaterials;
    case 20: return kSlotReserved20;
    case 22: return kSlotViewRecords;
    case 23: return kSlotFrameRange;
    case 24: return kSlotViewState;
    case 25: return kSlotPalette;
    case 26: return kSlotLegacyAmbient;
    case 27: return kSlotEnvironment;
    case 28: return kSlotTransforms;
    case 29: return kSlotSettings;
    case 30: return kSlotStrips;
    case 31: return kSlotReserved31;
    case 40: return kSlotExtension;
    default: return -1;
  }
}

// View state pairs in the order they are written: id and field offset within ViewState.
constexpr struct {
  uint16_t id;
  size_t offset;
} kViewStateOrder[] = {
    {30, offsetof(ViewState, currentNode_)},  {31, offsetof(ViewState, reserved31_)},
    {32, offsetof(ViewState, reserved32_)},   {33, offsetof(ViewState, currentCamera_)},
    {34, offsetof(ViewState, selectedView_)}, {35, offsetof(ViewState, reserved35_)},
};

// Settings ids in slot order.
constexpr uint16_t kSettingIds[SceneSettings::kSlots] = {1, 2, 3, 4, 5, 6, 50, 20, 21, 31, 30, 32, 7};

// (Re)defines the persistent descriptor of slot: the slot's own descriptor when present
// and no other slot's, else a new one, which the slot then names. Returns its records or null. The header's
// persistent forms exist to be stored: flags that would keep one out of a file (a file
// may bring them) are cleared, or every load would start again from the defaults.
// True when a slot other than slot names index too (a file's directory may give two
// slots one descriptor; rewriting it for one would overwrite the other).
bool sharedWithAnotherSlot(const CDskTbl& table, int slot, uint16_t index) {
  for (int other = 0; other < kSlotCount; ++other)
    if (other != slot && table.slotIndex(other) == index) return true;
  return false;
}

template <class Entry>
Entry* definePersistent(CDskTbl& table, int slot, uint32_t count, uint16_t type) {
  uint16_t index = table.slotIndex(slot);
  if (table.Present(index) && !sharedWithAnotherSlot(table, slot, index)) {
    if (!table.Set(index, count, sizeof(Entry), type)) return nullptr;
  } else {
    index = table.Add(count, sizeof(Entry), type);
    if (index == kNone) return nullptr;
    table.SetSlotIndex(slot, index);
  }
  if (DskDescriptor* d = table.Descriptor(index)) d->SetFlags(d->flags() & ~(kDescNotStored | kDescSkipSave));
  return table.Records<Entry>(index);
}
}  // namespace

int CDskTbl::SyncDirectory(int direction) {
  if (direction == 0) {
    auto* entries = definePersistent<DskIdPair>(*this, kSlotDirectory, kDirectoryEntries, kDskIdPairs);
    if (!entries) return 0;
    size_t i = 0;
    for (const SlotId& e : kDirectoryOrder) {
      entries[i].SetId(e.id);
      entries[i].SetValue(slotIndex(e.slot));
      ++i;
    }
    return 1;
  }
  const uint16_t index = slotIndex(kSlotDirectory);
  const auto* entries = Records<DskIdPair>(index);
  if (!entries) return 0;
  for (uint32_t i = 0; i < Count(index); ++i) {
    const int slot = restoredSlot(entries[i].id());
    if (slot >= 0) SetSlotIndex(slot, entries[i].value());
  }
  return 1;
}

int CDskTbl::SyncViewState(int direction) {
  ViewState view = viewState();
  if (direction == 0) {
    auto* pairs = definePersistent<DskIdPair>(*this, kSlotViewState, std::size(kViewStateOrder), kDskIdPairs);
    if (!pairs) return 0;
    size_t i = 0;
    for (const auto& e : kViewStateOrder) {
      pairs[i].SetId(e.id);
      pairs[i].SetValue(lv::packed::load<uint16_t>(&view, e.offset));
      ++i;
    }
    return 1;
  }
  const uint16_t index = slotIndex(kSlotViewState);
  const auto* pairs = Records<DskIdPair>(index);
  if (!pairs) return 1;
  for (uint32_t i = 0; i < Count(index); ++i)
    for (const auto& e : kViewStateOrder)
      if (e.id == pairs[i].id()) lv::packed::store<uint16_t>(&view, e.offset, pairs[i].value());
  SetViewState(view);
  return 1;
}

int CDskTbl::SyncSettings(int direction) {
  SceneSettings values = settings();
  if (direction == 0) {
    auto* entries = definePersistent<DskIdValue>(*this, kSlotSettings, SceneSettings::kSlots, kDskIdValues);
    if (!entries) return 0;
    for (size_t slot = 0; slot < SceneSettings::kSlots; ++slot) {
      entries[slot].SetId(kSettingIds[slot]);
      entries[slot].SetValue(values.raw(slot));
    }
    return 1;
  }
  const uint16_t index = slotIndex(kSlotSettings);
  const auto* entries = Records<DskIdValue>(index);
  if (!entries) return 1;
  for (uint32_t i = 0; i < Count(index); ++i)
    for (size_t slot = 0; slot < SceneSettings::kSlots; ++slot)
      if (kSettingIds[slot] == entries[i].id()) values.SetRaw(slot, entries[i].value());
  SetSettings(values);
  return 1;
}
