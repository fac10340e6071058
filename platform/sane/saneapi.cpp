#include "platform/sane/saneapi.h"

#include <dlfcn.h>

namespace lv::sane {
namespace {

template <class F>
bool take(void* library, const char* symbol, F& out) {
  out = reinterpret_cast<F>(dlsym(library, symbol));
  return out != nullptr;
}

}  // namespace

bool loadSaneApi(const char* soname, SaneApi& api, std::string* error) {
  api = SaneApi{};
  // By soname on purpose: see the header.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    if (error) *error = dlerror();
    return false;
  }
  SaneApi a;
  bool complete = take(library, "sane_init", a.init) && take(library, "sane_exit", a.exit) &&
                  take(library, "sane_get_devices", a.getDevices) && take(library, "sane_open", a.open) &&
                  take(library, "sane_close", a.close) &&
                  take(library, "sane_get_option_descriptor", a.getOptionDescriptor) &&
                  take(library, "sane_control_option", a.controlOption) &&
                  take(library, "sane_get_parameters", a.getParameters) && take(library, "sane_start", a.start) &&
                  take(library, "sane_read", a.read) && take(library, "sane_cancel", a.cancel) &&
                  take(library, "sane_strstatus", a.strstatus);
  if (!complete) {
    if (error) *error = std::string("an entry point is missing from ") + soname;
    dlclose(library);
    return false;
  }
  a.library = library;
  api = a;
  return true;
}

void unloadSaneApi(SaneApi& api) {
  if (api.library) dlclose(api.library);
  api = SaneApi{};
}

}  // namespace lv::sane
