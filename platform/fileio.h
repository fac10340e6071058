#pragma once
// Whole reads and writes on a file descriptor, resumed after interruptions.
#include <cstddef>
#include <string>

namespace lv {
// Writes all size bytes; false on the first error.
bool writeAll(int fd, const void* data, size_t size);
// Reads to the end of the file into out; false on an error.
bool readAll(int fd, std::string& out);
}  // namespace lv
