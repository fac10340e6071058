#pragma once
// Reads the version block of a file (see versionblock.h): the fixed file version and
// the string values ("FileDescription", "FileVersion") of its first translation.
#include <cstdint>
#include <string>
#include <vector>

class VersionInfo {
 public:
  // Reads the block of file; a null or empty name means the running program. False
  // (and no block) when the file is not readable or has no version block.
  bool load(const char* file);

  // "%d.%d.%d.%d" from the fixed version (high and low words of the most significant,
  // then of the least significant double word); the empty text without a block.
  const char* version();

  // The string value name from "\StringFileInfo\%04x%04x\%s" formed with the first
  // language and code page of the translation list; the empty text without a block,
  // without a translation or when the value is missing. Valid until the next load.
  const char* value(const char* name);

 private:
  std::vector<uint8_t> block_;
  std::string text_;  // the path being read, later the formatted version
};
