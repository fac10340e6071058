#pragma once
// Whole reads and writes on a file descriptor, resumed after interruptions, and of a
// whole file by its path.
#include <cstddef>
#include <string>

namespace lv {
// Writes all size bytes; false on the first error.
bool writeAll(int fd, const void* data, size_t size);
// Reads to the end of the file into out; false on an error.
bool readAll(int fd, std::string& out);
// Reads the whole file at path into out; false when it cannot be opened or read, or
// when its contents do not fit in memory.
bool readFile(const std::string& path, std::string& out);
// Creates or truncates the file at path and writes data whole; false on any error,
// including one reported only when the file is closed.
bool writeFile(const std::string& path, const std::string& data);
}  // namespace lv
