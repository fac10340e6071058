#pragma once
// A private SANE configuration for tests: SANE_CONFIG_DIR names a folder of our own
// (without a trailing colon, so the system's configuration is never read) holding
// dll.conf with the one backend 'test' and test.conf with two devices.
#include <stdlib.h>

#include <string>

#include "platform/tests/testutil.h"

namespace lvtest {

// Sets the environment once for the whole test program; the folder (no trailing '/').
inline const std::string& useTestSaneConfig() {
  static TempFolder folder;
  static const std::string path = [] {
    writeFile(folder.file("dll.conf"), "test\n");
    writeFile(folder.file("test.conf"), "number_of_devices 2\n");
    std::string p = folder.path().substr(0, folder.path().size() - 1);
    setenv("SANE_CONFIG_DIR", p.c_str(), 1);
    return p;
  }();
  return path;
}

}  // namespace lvtest
