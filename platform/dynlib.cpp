#include "platform/dynlib.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace lv {
namespace {
std::string g_lastError;
}

std::string libraryPath(const std::string& name) {
  std::string normal = normalizePath(name);
  if (isAbsolutePath(normal)) return normal;
  return programFolder() + normal;
}

LibraryHandle loadLibrary(const std::string& name) {
  if (name.empty()) {
    g_lastError = "no library name";
    return nullptr;
  }
  std::string path = resolveExisting(libraryPath(name));
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = dlerror();
    g_lastError = err ? err : "cannot load " + path;
  } else {
    g_lastError.clear();
  }
  return handle;
}

void* getProcAddress(LibraryHandle library, const char* symbol) {
  if (!library || !symbol) return nullptr;
  return dlsym(library, symbol);
}

void freeLibrary(LibraryHandle library) {
  if (library) dlclose(library);
}

const std::string& lastLibraryError() { return g_lastError; }
}  // namespace lv
