#pragma once
// Applying one configuration file: the keyword table for the lines before the first
// section header, and the module script collected from the "qxr" sections.
#include <string>

#include "core/config.h"

class IniReader;

struct ConfigApplyResult {
  bool read = false;         // false: no open file, nothing changed
  std::string moduleScript;  // the text of the module sections, one line each
};

// Applies every line of the open file to the settings; the module script is returned,
// not sent.
ConfigApplyResult applyConfigKeys(IniReader& reader, ConfigOrigin origin);
