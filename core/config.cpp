#include "core/config.h"

#include "core/config_keys.h"
#include "core/config_reader.h"
#include "core/config_script.h"

namespace {
QXRManager* g_bus = nullptr;
}

void setConfigurationBus(QXRManager* bus) { g_bus = bus; }
QXRManager* configurationBus() { return g_bus; }

int readConfiguration(const char* name, const char* extension, ConfigOrigin origin) {
  IniReader reader;
  if (!reader.open(name, extension)) return 0;
  ConfigApplyResult result = applyConfigKeys(reader, origin);
  reader.close();
  if (g_bus && !result.moduleScript.empty()) sendModuleScript(*g_bus, result.moduleScript, origin);
  return 1;
}
