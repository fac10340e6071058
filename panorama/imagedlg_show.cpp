// The image dialog's lookup in the module's UI library, once the loader has opened it.
#include "panorama/imagedlg_show.h"

#include <dlfcn.h>

#include <string>

#include "panorama/ui/imagedlg_entry.h"
#include "panorama/ui/panoui.h"
#include "panorama/ui/panoui_entry.h"
#include "platform/paths.h"

namespace {

// The library the loader opened, beside the module that holds this code.
PanoUiImageDialogFunction entry() {
  static PanoUiImageDialogFunction found = nullptr;
  if (found || !panoui::ready()) return found;
  Dl_info info{};
  std::string path = lv::programFolder() + kPanoUiLibrary;
  if (dladdr(reinterpret_cast<const void*>(&showImageDialog), &info) && info.dli_fname &&
      lv::isAbsolutePath(info.dli_fname))
    path = lv::folderOf(info.dli_fname) + kPanoUiLibrary;
  // Already open: this only finds it.
  if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
    found = reinterpret_cast<PanoUiImageDialogFunction>(dlsym(handle, "lvPanoUiImageDialog"));
  return found;
}

}  // namespace

int showImageDialog(ImageDialogRequest& request, uint32_t owner) {
  const PanoUiImageDialogFunction show = entry();
  return show ? show(owner, &request) : panoui::kNotShown;
}
