#pragma once
// The SANE library, opened at run time. It is a system library found by its soname
// through the library search path: the one deliberate exception to opening libraries
// by absolute path from the program folder, since it is not a plug-in of ours and
// its place is the system's to choose.
#include <sane/sane.h>

#include <string>

namespace lv::sane {

constexpr const char* kSaneLibrary = "libsane.so.1";

struct SaneApi {
  void* library = nullptr;
  SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
  void (*exit)() = nullptr;
  SANE_Status (*getDevices)(const SANE_Device***, SANE_Bool) = nullptr;
  SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
  void (*close)(SANE_Handle) = nullptr;
  const SANE_Option_Descriptor* (*getOptionDescriptor)(SANE_Handle, SANE_Int) = nullptr;
  SANE_Status (*controlOption)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
  SANE_Status (*getParameters)(SANE_Handle, SANE_Parameters*) = nullptr;
  SANE_Status (*start)(SANE_Handle) = nullptr;
  SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
  void (*cancel)(SANE_Handle) = nullptr;
  SANE_String_Const (*strstatus)(SANE_Status) = nullptr;

  bool loaded() const { return library != nullptr; }
};

// Opens the library by soname and takes every entry point; false (nothing kept open)
// when the library or one of its entry points is missing; error says why.
bool loadSaneApi(const char* soname, SaneApi& api, std::string* error = nullptr);
void unloadSaneApi(SaneApi& api);

}  // namespace lv::sane
