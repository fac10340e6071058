#include <cstring>

#include "core/config.h"

ConfigSettings& configSettings() {
  static ConfigSettings settings;
  return settings;
}

namespace {
// The position of the "." that starts the name's extension, or npos. Only the last
// four characters count, and only behind the last folder separator (a dot in a folder
// name is not an extension).
size_t extensionDot(const std::string& name) {
  size_t separator = name.find_last_of("/\\");
  size_t first = name.size() > 4 ? name.size() - 4 : 0;
  if (separator != std::string::npos && separator + 1 > first) first = separator + 1;
  size_t dot = name.rfind('.');
  return dot != std::string::npos && dot >= first ? dot : std::string::npos;
}
}  // namespace

std::string configurationFileName(const std::string& name, const char* extension) {
  size_t dot = extensionDot(name);
  if (extension && *extension) {
    std::string path = dot == std::string::npos ? name : name.substr(0, dot);
    if (extension[0] != '.') path += '.';
    return path + extension;
  }
  return dot == std::string::npos ? name + ".ini" : name;
}
