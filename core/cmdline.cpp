#include "core/cmdline.h"

#include <cctype>
#include <limits>

#include "platform/paths.h"

namespace {

// Absolute paths begin with "/" here, so a parameter that begins with it is a flag
// only when a flag word follows: no further folder separator and no extension.
bool isFlag(const std::string& parameter) {
  if (parameter.empty()) return false;
  if (parameter[0] == '-') return true;
  return parameter[0] == '/' && parameter.find_first_of("/.", 1) == std::string::npos;
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

int32_t normalisedRotation(int32_t degrees) {
  int32_t r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

// The group value that "no number" and 0 both stand for.
constexpr int32_t kDefaultGroup = 120;

}  // namespace

int32_t leadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) value = limit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

bool CommandLineInfo::fillPendingOption(const std::string& parameter) {
  std::string option = pendingOption;
  pendingOption.clear();
  if (option.empty()) return false;
  if (startsWith(option, "o")) {
    outputPath = parameter;
    return true;
  }
  if (startsWith(option, "rot")) {
    rotation = normalisedRotation(leadingInteger(parameter));
    return true;
  }
  if (startsWith(option, "w")) {
    width = leadingInteger(parameter);
    return true;
  }
  if (startsWith(option, "h")) {
    height = leadingInteger(parameter);
    return true;
  }
  if (startsWith(option, "g")) {
    group = leadingInteger(parameter);
    if (outputPath.empty()) outputPath = ".qxr";
    if (group != 0) return true;
    // No number: the group is the default one and the parameter is still itself.
    group = kDefaultGroup;
    return false;
  }
  return false;
}

void CommandLineInfo::takeParameter(const std::string& parameter) {
  if (!isFlag(parameter)) {
    file = parameter;
    ++fileCount;
    return;
  }
  std::string word = lv::toLower(parameter.substr(1));
  if (startsWith(word, "paste")) paste = 1;
  else if (startsWith(word, "play")) play = 1;
  else if (startsWith(word, "unreg")) unregister = 1;
  else if (startsWith(word, "rever")) reverse = 1;
  else if (startsWith(word, "htm")) html = 1;
  else if (startsWith(word, "panel")) panel = 1;
  else pendingOption = word;
  // The framework's own flags (print, DDE, embedding, automation) have no meaning
  // here; they are accepted like any other flag word.
}

void CommandLineInfo::parseParam(const std::string& parameter) {
  if (fillPendingOption(parameter)) return;
  takeParameter(parameter);
}

void CommandLineInfo::parse(const std::vector<std::string>& parameters) {
  for (const std::string& p : parameters) parseParam(p);
}

std::string CommandLineInfo::severalInputsRefusal() const {
  if (!isBatch() || fileCount < 2) return "";
  return "The command line names " + std::to_string(fileCount) +
         " input files, but a batch job takes one image set.\n"
         "Quote a wildcard pattern so that the shell leaves it alone, for example\n"
         "  Lumivex -o out.qxr \"photos/*.jpg\"";
}
