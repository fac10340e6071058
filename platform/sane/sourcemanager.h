#pragma once
// The stand-in for the TWAIN source manager: one entry point with the manager's six
// arguments, answered by SANE. Opening the manager initialises SANE; the default
// source is SANE's first device; the user's selection is the device dialog; an open
// source is an open SANE device (see sanesource.h). Everything runs on the calling
// (user-interface) thread.
#include <string>

#include "platform/sane/twaintypes.h"

namespace lv::sane {

TW_UINT16 sourceManagerEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat,
                             TW_UINT16 message, TW_MEMREF data);

// The manager as a library: the loaded SANE library and the entry point.
struct SourceManagerLibrary {
  void* handle = nullptr;
  DSMENTRYPROC entry = nullptr;
};

// Loads SANE (by soname, see saneapi.h) for the entry point; both null when it is not
// there. lastSourceManagerError() says why.
SourceManagerLibrary loadSourceManager();
// Closes what is open (source, manager) and unloads SANE.
void freeSourceManager(void* handle);
const std::string& lastSourceManagerError();

// The soname loadSourceManager opens (tests name a missing one).
void setSaneLibraryName(const std::string& soname);

}  // namespace lv::sane
