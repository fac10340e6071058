#pragma once
// Dynamic libraries in place of LoadLibraryA / GetProcAddress / FreeLibrary.
// Libraries are always opened by absolute path: a relative name is taken from the
// program folder, never from the library search path or the current folder.
// Modules are opened RTLD_LOCAL so that their copies of shared code stay their own.
#include <string>

namespace lv {
using LibraryHandle = void*;

// Absolute path that loadLibrary would open for name.
std::string libraryPath(const std::string& name);
// Null when the file does not exist or does not load; lastLibraryError() says why.
LibraryHandle loadLibrary(const std::string& name);
void* getProcAddress(LibraryHandle library, const char* symbol);
void freeLibrary(LibraryHandle library);
const std::string& lastLibraryError();
}  // namespace lv
