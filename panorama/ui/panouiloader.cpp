// Loads the module's UI library. The program links the toolkit even in batch mode, so
// "the toolkit is loaded" does not mean a window can be shown: the library is opened
// only when the toolkit's application object exists and the toolkit has its display
// (it was initialised as a GUI). Both are looked up without loading anything.
#include <dlfcn.h>

#include <string>

#include "panorama/ui/panoui.h"
#include "panorama/ui/panoui_entry.h"
#include "platform/notice.h"
#include "platform/paths.h"

namespace panoui {

namespace {

struct Library {
  PanoUiMessageBoxFunction messageBox = nullptr;
  PanoUiHotspotFunction hotspot = nullptr;
};

bool toolkitRunsAsGui() {
  using DisplayFunction = void* (*)();
  const auto application = reinterpret_cast<void**>(dlsym(RTLD_DEFAULT, "_ZN16wxAppConsoleBase14ms_appInstanceE"));
  if (!application || !*application) return false;
  const auto display = reinterpret_cast<DisplayFunction>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
  return display && display() != nullptr;
}

// Beside the module that holds this code.
std::string libraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&ready), &info) && info.dli_fname && lv::isAbsolutePath(info.dli_fname))
    return lv::folderOf(info.dli_fname) + kPanoUiLibrary;
  return lv::programFolder() + kPanoUiLibrary;
}

const Library* library() {
  static Library loaded;
  static bool tried = false;
  if (loaded.hotspot) return &loaded;
  if (tried || !toolkitRunsAsGui()) return nullptr;
  tried = true;
  void* handle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) return nullptr;
  loaded.messageBox = reinterpret_cast<PanoUiMessageBoxFunction>(dlsym(handle, "lvPanoUiMessageBox"));
  loaded.hotspot = reinterpret_cast<PanoUiHotspotFunction>(dlsym(handle, "lvPanoUiHotspot"));
  if (!loaded.messageBox || !loaded.hotspot) {
    loaded = Library();
    return nullptr;
  }
  lv::setNoticeHandler(loaded.messageBox);
  return &loaded;
}

}  // namespace

bool ready() { return library() != nullptr; }

int hotspotDialog(PanoLink& link, uint32_t owner, const std::string& homePage, ImageDialogRequest& picture) {
  const Library* ui = library();
  return ui ? ui->hotspot(owner, &link, homePage.c_str(), &picture) : kNotShown;
}

}  // namespace panoui
