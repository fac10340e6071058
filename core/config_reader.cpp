#include "core/config_reader.h"

#include <cctype>
#include <cstring>

#include "core/config.h"
#include "core/config_number.h"
#include "platform/paths.h"

IniReader::~IniReader() { close(); }

bool IniReader::open(const char* name, const char* extension) {
  close();
  if (!name) return false;
  // Names from old documents may differ in case from the file on disk.
  std::string path = lv::resolveExisting(configurationFileName(name, extension));
  file_ = std::fopen(path.c_str(), "r");
  section_.clear();
  raw_ = false;
  return file_ != nullptr;
}

void IniReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool IniReader::nextLine() {
  if (!file_) return false;
  if (!std::fgets(line_, sizeof line_, file_)) {
    std::rewind(file_);
    line_[0] = '\0';
    return false;
  }
  prepareLine();
  return true;
}

void IniReader::prepareLine() {
  size_t length = std::strlen(line_);
  if (length > 0 && line_[length - 1] == '\n') line_[--length] = '\0';
  // Files written on Windows end their lines with a carriage return as well.
  if (length > 0 && line_[length - 1] == '\r') line_[--length] = '\0';
  matched_ = false;
  pos_ = 0;
  bool beforeEquals = true;
  for (size_t i = 0; i < length; ++i) {
    char& c = line_[i];
    if (c == '\t') c = ' ';
    if (raw_) continue;
    if (c == ';') {
      c = '\0';
      break;
    }
    if (c == '=') beforeEquals = false;
    if (beforeEquals) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (line_[0] == '[') readSectionHeader();
}

void IniReader::readSectionHeader() {
  raw_ = false;
  size_t i = 1;
  while (line_[i] == ' ' || line_[i] == '=') ++i;
  if (line_[i] == ',') ++i;
  size_t start = i;
  while (line_[i] != '\0' && line_[i] != ']') ++i;
  section_.assign(line_ + start, i - start);
  pos_ = line_[i] == ']' ? i + 1 : i;
}

bool IniReader::inSection(const char* word) const {
  if (section_.empty()) return false;
  // The name may have been read raw (after a module section): compare in lower case.
  return lv::toLower(section_).find(word) != std::string::npos;
}

void IniReader::skipSeparators() {
  while (line_[pos_] == ' ' || line_[pos_] == '=') ++pos_;
  if (line_[pos_] == ',') ++pos_;
}

bool IniReader::keyMatch(const char* word1, const char* word2, const char* word3) {
  if (matched_) return false;
  const char* equals = std::strchr(line_, '=');
  std::string key(line_, equals ? static_cast<size_t>(equals - line_) : std::strlen(line_));
  for (const char* word : {word1, word2, word3}) {
    if (word && key.find(word) == std::string::npos) return false;
  }
  matched_ = true;
  // The value stands behind the "="; a line without one has no value.
  pos_ = equals ? static_cast<size_t>(equals - line_) : std::strlen(line_);
  skipSeparators();
  return true;
}

double IniReader::numberValue(double def) {
  size_t used = 0;
  double value = parseConfigNumber(line_ + pos_, def, &used);
  pos_ += used;
  return value;
}

int IniReader::hexValue(int def) {
  size_t used = 0;
  int value = parseHexDigits(line_ + pos_, def, &used);
  pos_ += used;
  return value;
}

namespace {
bool endsUnquotedValue(unsigned char c, bool raw) {
  if (c < 0x20 || c >= 0x80) return true;
  if (c == '"' || c == ',' || c == '=') return true;
  return c == ' ' && !raw;
}
}  // namespace

std::string IniReader::textValue(size_t size) {
  while (line_[pos_] == ' ' || line_[pos_] == ',' || line_[pos_] == '=') ++pos_;
  std::string value;
  size_t limit = size > 0 ? size - 1 : 0;
  if (line_[pos_] == '"') {
    // A quoted value runs to its closing quote, blanks included (paths with blanks).
    ++pos_;
    while (line_[pos_] != '\0' && line_[pos_] != '"' && static_cast<unsigned char>(line_[pos_]) >= 0x20 &&
           value.size() < limit) {
      value += line_[pos_++];
    }
    if (line_[pos_] == '"') ++pos_;
    return value;
  }
  while (line_[pos_] == '"') ++pos_;
  while (!endsUnquotedValue(static_cast<unsigned char>(line_[pos_]), raw_) && value.size() < limit) {
    value += line_[pos_++];
  }
  while (!value.empty() && (value.back() == ' ' || value.back() == '"')) value.pop_back();
  if (line_[pos_] == '"') ++pos_;
  return value;
}
