// The program links Lumivex.dlf for the data tree and also loads the same file as a bus
// module. Both must reach one DB: the one the module's start-up code created.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "datatree/xnode.h"

namespace {

// The node pointer inside a handle (a handle is exactly that pointer).
const void* nodeOf(const XNode& handle) {
  static_assert(sizeof(XNode) == sizeof(void*));
  const void* node;
  std::memcpy(&node, &handle, sizeof node);
  return node;
}

std::string moduleInProgramFolder() {
  const char* bin = std::getenv("LV_BIN_DIR");
  return std::string(bin ? bin : ".") + "/Lumivex.dlf";
}

// A program's reference to DB is served by a copy of the variable in the program
// (copy relocation). Had the module bound DB to its own definition, its start-up code
// would have created the root in that unused definition and left the program's DB
// without a node.
TEST(DlfLink, TheRootCreatedByTheModuleIsTheProgramsDb) {
  ASSERT_NE(nodeOf(DB), nullptr);
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "DB"), static_cast<void*>(&DB));
  DB["DLF.PROBE"] = "seen";
  XNode probe = DB["DLF"];
  EXPECT_STREQ(probe["PROBE"], "seen");
  EXPECT_STREQ(probe.path(0, 0), "DLF");
  DB["DLF"].destroy();
  EXPECT_EQ(DB.has_child("DLF"), 0);
}

// Loading the module from the program folder, as the bus does, gives the instance the
// program is linked with: the same code, so the same tree.
TEST(DlfLink, LoadingTheModuleByPathGivesTheLinkedInstance) {
  std::string path = moduleInProgramFolder();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  void* dump = dlsym(module, "_ZN5XNode4dumpEv");
  ASSERT_NE(dump, nullptr);
  const char* (XNode::*linked)() = &XNode::dump;
  void* linkedAddress;
  static_assert(sizeof(linked) >= sizeof(linkedAddress));
  std::memcpy(&linkedAddress, &linked, sizeof linkedAddress);
  EXPECT_EQ(dump, linkedAddress);
  Dl_info info{};
  ASSERT_NE(dladdr(dump, &info), 0);
  EXPECT_TRUE(std::filesystem::equivalent(info.dli_fname, path)) << info.dli_fname;
  dlclose(module);
}

}  // namespace
