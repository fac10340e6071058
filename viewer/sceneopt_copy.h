#pragma once
// The private copy of one record array that a scene option page edits: taken when the
// page is made, written back over the table's block only when that block still holds
// exactly as many records (the table may not have been replaced by one of another size).
#include <algorithm>
#include <vector>

#include "scene/dsktbl.h"
#include "scene/slotrecords.h"

template <class Record>
class RecordCopy {
 public:
  RecordCopy(const CDskTbl& table, int slot) : slot_(slot) {
    int count = 0;
    if (const Record* records = slotRecords<Record>(table, slot, count)) records_.assign(records, records + count);
  }
  int count() const { return static_cast<int>(records_.size()); }
  // The record at index, or null for an index not below the count (kNone among them).
  Record* at(int index) { return index >= 0 && index < count() ? &records_[static_cast<size_t>(index)] : nullptr; }
  const Record* at(int index) const {
    return index >= 0 && index < count() ? &records_[static_cast<size_t>(index)] : nullptr;
  }
  // true when the copy went back.
  bool copyBack(CDskTbl& table) const {
    int count = 0;
    Record* records = slotRecords<Record>(table, slot_, count);
    if (!records || count != this->count() || table.Descriptor(table.slotIndex(slot_))->bytes() != count * sizeof(Record))
      return false;
    std::copy(records_.begin(), records_.end(), records);
    return true;
  }
  const std::vector<Record>& records() const { return records_; }

 private:
  int slot_;
  std::vector<Record> records_;
};
