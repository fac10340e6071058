#pragma once
// Pieces of WriteTaggedScene shared by its source files.
#include <cstdint>

#include "scene/dsktbl.h"
#include "scene/xqlwriter.h"

namespace xqlscene {

// The records of one well-known array and their count (0 and null when absent).
template <class Record>
struct Array {
  Record* records = nullptr;
  uint32_t count = 0;
  Array(const CDskTbl& table, int slot) {
    records = table.SlotRecords<Record>(slot);
    count = records ? table.SlotCount(slot) : 0;
  }
  bool has(uint32_t index) const { return index < count; }
  Record& operator[](uint32_t index) const { return records[index]; }
};

// Writes the mesh records of object index (FACE/FLINK, SVERT, SUV, SMOOTH/NORMAL).
void writeMesh(TaggedSceneWriter& writer, const CDskTbl& table, uint16_t objectIndex, int listedMaterials);

}  // namespace xqlscene
