#include "core/streamrecord.h"

#include <utility>

#include "core/trace.h"
#include "platform/notice.h"
#include "platform/paths.h"

namespace {
void showStreamFailure(const std::string& text) {
  lv::messageBox(text, lv::programName() + " ERROR", lv::MB_OK | lv::MB_ICONSTOP);
}
}  // namespace

template <class Step>
void StreamRecord::guarded(Step step) {
  try {
    step();
  } catch (...) {
    traceLog("QXRManager Exception : close stream %s (?)\n", name.c_str());
  }
}

std::string moduleFileName(const std::string& moduleName) {
  if (moduleName.find('.') != std::string::npos) return moduleName;
  return moduleName + ".dlf";
}

// A misbehaving stream must not stop its removal or the removal of the others: a
// throwing close still lets the object be deleted, and a throwing destructor is logged.
void StreamRecord::closeObject() {
  if (!object) return;
  QXRStream* stream = std::exchange(object, nullptr);
  guarded([&] { stream->close(); });
  if (type.empty()) guarded([&] { delete stream; });
}

void StreamRecord::closeObjectDeferringDelete() {
  if (!object) return;
  QXRStream* stream = std::exchange(object, nullptr);
  guarded([&] { stream->close(); });
  if (type.empty()) pendingDelete_ = stream;
}

int StreamRecord::close() {
  closeObject();
  if (QXRStream* stream = std::exchange(pendingDelete_, nullptr)) guarded([&] { delete stream; });
  if (module) lv::freeLibrary(module);
  module = nullptr;
  name.clear();
  type.clear();
  return 0;
}

int StreamRecord::initObject(const std::string& shownName, int parameter, QXRManager* bus) {
  object->bus = bus;
  if (object->init(name.data(), parameter) == 0) return 0;
  showStreamFailure(shownName + " Initialization failed!");
  return BUS_NOT_FOUND;
}

int StreamRecord::attach(const char* streamName, QXRStream* stream, int parameter, QXRManager* bus) {
  close();
  name = streamName ? streamName : "";
  object = stream;
  if (!object) {
    showStreamFailure(name + " Invalid QXR CLASS!");
    return BUS_NOT_FOUND;
  }
  return initObject(name, parameter, bus);
}

int StreamRecord::load(const char* streamName, const char* moduleName, int parameter, QXRManager* bus) {
  close();
  name = streamName ? streamName : "";
  type = moduleName ? moduleName : "";
  std::string file = moduleFileName(type);
  module = lv::loadLibrary(file);
  if (module) {
    auto entry = reinterpret_cast<GetQXRDescFn>(lv::getProcAddress(module, QXR_MODULE_ENTRY));
    if (!entry) {
      lv::freeLibrary(module);
      module = nullptr;
      traceLog("QXRManager::can't open dll %s\n", file.c_str());
    } else if (ModuleDesc* desc = entry()) {
      object = desc->instance();
    }
  }
  if (!object) {
    // Only a loaded module that hands out no object is of an invalid format: a file
    // that does not load leaves no line, one without the entry point has its own.
    if (module) traceLog("QXRManager::invalid format %s\n", file.c_str());
    return BUS_NOT_FOUND;
  }
  return initObject(file, parameter, bus);
}
