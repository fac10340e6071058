// Entry points of the module's UI library beyond those its loader looks up.
#include "panorama/ui_lookup.h"

#include <dlfcn.h>

#include <string>

#include "panorama/ui/panoui.h"
#include "panorama/ui/panoui_entry.h"
#include "platform/paths.h"

void* panoUiFunction(const char* name) {
  if (!panoui::ready()) return nullptr;
  // The library the loader opened lies beside the module that holds this code.
  Dl_info info{};
  std::string path = lv::programFolder() + kPanoUiLibrary;
  if (dladdr(reinterpret_cast<const void*>(&panoUiFunction), &info) && info.dli_fname &&
      lv::isAbsolutePath(info.dli_fname))
    path = lv::folderOf(info.dli_fname) + kPanoUiLibrary;
  // Already open: this only finds it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  return handle ? dlsym(handle, name) : nullptr;
}
