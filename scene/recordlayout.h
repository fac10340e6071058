#pragma once
// A description of every packed record (size, and offset and width of each field), taken
// from the compiled types themselves, for lvtool and for checks against the file layouts.
#include <cstddef>
#include <vector>

struct FieldLayout {
  const char* name;
  size_t offset;
  size_t width;
};

struct RecordLayout {
  const char* name;
  size_t size;
  std::vector<FieldLayout> fields;
};

const std::vector<RecordLayout>& recordLayouts();
