#include "core/config_ports.h"

std::vector<CPortDef>& portDefinitions() {
  static std::vector<CPortDef> list;
  return list;
}
