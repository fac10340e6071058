#pragma once
// Names of the window messages for the run loop's message trace: the published
// header names of the ids 0 (WM_NULL) to 911 (WM_PENWINLAST).
#include <cstdint>
#include <span>

struct MessageNameRow {
  uint32_t id;
  const char* name;
};

// The name of the first row with that id; otherwise the id as "0x%04X" in one static
// buffer that the next miss overwrites.
const char* messageName(int id);

// Every row, in id order (186 rows).
std::span<const MessageNameRow> messageNameRows();
