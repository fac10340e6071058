#pragma once
// Typed access to the arrays of a scene table for the importer and the evaluator: the
// records of a well-known slot or of one descriptor, null when the array is absent or
// its block is too short, with the number of records it holds.
#include "scene/dsktbl.h"

template <class Record>
Record* slotRecords(const CDskTbl& table, int slot, int& count) {
  Record* records = table.SlotRecords<Record>(slot);
  count = records ? static_cast<int>(table.SlotCount(slot)) : 0;
  return records;
}

template <class Record>
int slotCount(const CDskTbl& table, int slot) {
  int count = 0;
  slotRecords<Record>(table, slot, count);
  return count;
}

// Record index of a well-known array, or null when it is outside the array.
template <class Record>
Record* slotRecord(const CDskTbl& table, int slot, int index) {
  int count = 0;
  Record* records = slotRecords<Record>(table, slot, count);
  return records && index >= 0 && index < count ? records + index : nullptr;
}

template <class Record>
Record* descriptorRecords(const CDskTbl& table, uint16_t descriptor, int& count) {
  Record* records = descriptor == kNone ? nullptr : table.Records<Record>(descriptor);
  count = records ? static_cast<int>(table.Count(descriptor)) : 0;
  return records;
}

// (Re)defines the array of a well-known slot: the slot's descriptor is reused when it
// has one, so a repeated definition never leaves an orphan behind. kNone on failure.
inline uint16_t defineSlotArray(CDskTbl& table, int slot, uint32_t count, uint32_t elementSize, uint16_t type) {
  uint16_t d = table.slotIndex(slot);
  if (d != kNone) return table.Set(d, count, elementSize, type) ? d : kNone;
  d = table.Add(count, elementSize, type);
  if (d != kNone) table.SetSlotIndex(slot, d);
  return d;
}

// The same for an array named by a record field (a node's keys, a mesh's faces).
inline uint16_t defineArray(CDskTbl& table, uint16_t d, uint32_t count, uint32_t elementSize, uint16_t type) {
  if (d != kNone && table.Set(d, count, elementSize, type)) return d;
  return table.Add(count, elementSize, type);
}
