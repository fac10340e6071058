#pragma once
// Reads one named section of a 64-bit little-endian ELF file (program or shared object).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lv {
// False when the file cannot be read, is not such an ELF file, has no section of that
// name holding data, or the section is larger than maxSize.
bool readElfSection(const std::string& path, const char* name, std::vector<uint8_t>& out, size_t maxSize);
}  // namespace lv
