#pragma once
// A private SANE configuration for tests: SANE_CONFIG_DIR names a folder of our own
// (without a trailing colon, so the system's configuration is never read) holding
// dll.conf with the one backend 'test' and test.conf with two devices.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/sane/saneapi.h"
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
    // Resident for the whole run, however often the layer opens and closes it: SANE
    // and its 'test' backend, which lies in the folder "sane" beside it.
    void* sane = dlopen(lv::sane::kSaneLibrary, RTLD_NOW | RTLD_NODELETE);
    Dl_info info{};
    if (sane && dladdr(dlsym(sane, "sane_init"), &info) && info.dli_fname) {
      std::string folder = info.dli_fname;
      folder.erase(folder.rfind('/') + 1);
      dlopen((folder + "sane/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE);
    }
    return p;
  }();
  return path;
}

// SANE's 'test' backend ends its reader thread at once when a page is cancelled,
// wherever that thread is: a lock of the allocator it held stays locked, and a later
// allocation waits for ever (under glibc a later reader thread that takes over the
// dead thread's arena; under the address sanitizer any allocation of that size).
// Even a single cancel, with no page read after it, was seen to hang a release build now
// and then (the dead thread's lock is met by the closing calls). The backend ends the
// thread the same way at the end of every page it delivers (its read that reports the
// end stops the thread before joining it): under load a thread stopped inside the
// allocator was seen to wait for ever on its own lock as it exited, and the read that
// joins it with it. So the tests that
// cancel the real backend, or read several batches from it in one run, run only when
// asked for with LV_SANE_CANCEL_TESTS=1, and never under the sanitizer; the
// scripted-device tests cover the same paths of our code always.
inline bool backendCancelHangsHere() {
#ifdef __SANITIZE_ADDRESS__
  return true;
#else
  const char* asked = std::getenv("LV_SANE_CANCEL_TESTS");
  return !(asked && std::string(asked) == "1");
#endif
}

}  // namespace lvtest
