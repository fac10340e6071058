#pragma once
// Readers that take a path get the fuzzer's bytes as a file of their own: one per
// harness process, in the private temporary folder, rewritten for every input.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fileio.h"
#include "platform/tempdir.h"

namespace lvfuzz {

inline std::string inputFile(const char* name) {
  static const std::string folder = lv::privateTempFolder() + "fuzz" + std::to_string(getpid()) + "_";
  return folder + name;
}

inline std::string writeInput(const char* name, const uint8_t* data, size_t size) {
  const std::string path = inputFile(name);
  lv::writeFile(path, std::string(reinterpret_cast<const char*>(data), size));
  return path;
}

// True when a message payload names something outside the work folder.
inline bool leavesWorkFolder(const void* payload, size_t size) {
  const char* p = static_cast<const char*>(payload);
  for (size_t i = 0; i < size; ++i)
    if (p[i] == '/' || p[i] == '\\' || (p[i] == '.' && i + 1 < size && p[i + 1] == '.') || p[i] == '~') return true;
  return false;
}

// A folder of the harness's own (made once per process, in the private temporary
// folder), which becomes the current folder: relative names read and write only there.
inline const std::string& enterScratchFolder(const char* tag) {
  static const std::string folder = [tag] {
    std::string f = lv::privateTempFolder() + tag + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    if (chdir(f.c_str()) != 0) return std::string();
    return f + "/";
  }();
  return folder;
}

}  // namespace lvfuzz
