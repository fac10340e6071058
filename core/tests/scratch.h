#pragma once
// A fresh folder of this test program's own under the build's test folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path scratchFolder(const std::string& name) {
  const char* base = std::getenv("LV_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
