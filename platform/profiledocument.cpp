#include "platform/profiledocument.h"

#include <algorithm>
#include <cstdio>

#include "platform/paths.h"

namespace lv {

ProfileValue ProfileValue::ofString(std::string text) {
  ProfileValue v;
  v.type = Type::String;
  v.text = std::move(text);
  return v;
}

ProfileValue ProfileValue::ofDword(uint32_t value) {
  ProfileValue v;
  v.type = Type::Dword;
  v.dword = value;
  return v;
}

ProfileValue ProfileValue::ofBinary(std::vector<uint8_t> bytes) {
  ProfileValue v;
  v.type = Type::Binary;
  v.bytes = std::move(bytes);
  return v;
}

namespace {

constexpr std::string_view kDwordTag = "dword:";
constexpr std::string_view kHexTag = "hex:";
constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string_view trimBlanks(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '"') {
      out += '\\';
      out += ch;
    } else if (isControl(c)) {
      out += "\\x";
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0xF];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool readQuoted(std::string_view text, size_t& pos, std::string& out) {
  out.clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '"') {
      pos = i + 1;
      return true;
    }
    if (ch != '\\') {
      out += ch;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    char next = text[++i];
    if (next == 'x') {
      if (i + 2 >= text.size()) return false;
      int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += next;
    }
  }
  return false;
}

bool parseDword(std::string_view digits, uint32_t& out) {
  digits = trimBlanks(digits);
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t value = 0;
  for (char c : digits) {
    int h = hexValue(c);
    if (h < 0) return false;
    value = value * 16 + static_cast<uint32_t>(h);
  }
  out = value;
  return true;
}

bool parseHexBytes(std::string_view digits, std::vector<uint8_t>& out) {
  out.clear();
  int high = -1;
  for (char c : digits) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (high >= 0) return false;
      continue;
    }
    int h = hexValue(c);
    if (h < 0) return false;
    if (high < 0) {
      high = h;
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + h));
      high = -1;
    }
  }
  return high < 0;
}

// The value part of a line (after '='): typed forms first, then a quoted string,
// else the rest of the line as a string exactly as it stands.
ProfileValue parseValue(std::string_view text) {
  std::string_view trimmed = trimBlanks(text);
  uint32_t dword = 0;
  if (trimmed.starts_with(kDwordTag) && parseDword(trimmed.substr(kDwordTag.size()), dword))
    return ProfileValue::ofDword(dword);
  std::vector<uint8_t> bytes;
  if (trimmed.starts_with(kHexTag) && parseHexBytes(trimmed.substr(kHexTag.size()), bytes))
    return ProfileValue::ofBinary(std::move(bytes));
  if (!trimmed.empty() && trimmed.front() == '"') {
    size_t pos = 0;
    std::string quoted;
    if (readQuoted(trimmed, pos, quoted) && trimBlanks(trimmed.substr(pos)).empty())
      return ProfileValue::ofString(std::move(quoted));
  }
  return ProfileValue::ofString(std::string(text));
}

void appendValue(std::string& out, const ProfileValue& value) {
  switch (value.type) {
    case ProfileValue::Type::String:
      appendQuoted(out, value.text);
      break;
    case ProfileValue::Type::Dword: {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(value.dword));
      out += kDwordTag;
      out += digits;
      break;
    }
    case ProfileValue::Type::Binary:
      out += kHexTag;
      for (size_t i = 0; i < value.bytes.size(); ++i) {
        if (i) out += ',';
        out += kHexDigits[value.bytes[i] >> 4];
        out += kHexDigits[value.bytes[i] & 0xF];
      }
      break;
  }
}

// "Bars\Bar0" lies below "Bars"; "BarsX" does not.
bool isBelow(std::string_view candidate, std::string_view section) {
  return candidate.size() > section.size() && candidate[section.size()] == '\\' &&
         equalsNoCase(candidate.substr(0, section.size()), section);
}

}  // namespace

bool ProfileDocument::validSectionName(std::string_view section) {
  return std::none_of(section.begin(), section.end(),
                      [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

ProfileDocument ProfileDocument::parse(std::string_view text) {
  ProfileDocument doc;
  Section* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    doc.parseLine(line, current);
    start = end + 1;
  }
  return doc;
}

void ProfileDocument::parseLine(std::string_view line, Section*& current) {
  std::string_view content = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
  if (content.empty() || content.front() == ';' || content.front() == '#') return;
  if (content.front() == '[') {
    size_t close = content.rfind(']');
    if (close == std::string_view::npos) return;
    current = &sectionFor(content.substr(1, close - 1));
    return;
  }
  if (!current) return;  // values before the first section belong nowhere
  std::string name;
  size_t pos = 0;
  if (content.front() == '"') {
    if (!readQuoted(content, pos, name)) return;
    pos = content.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos || content[pos] != '=') return;
  } else {
    pos = content.find('=');
    if (pos == std::string_view::npos) return;
    name = std::string(trimBlanks(content.substr(0, pos)));
  }
  std::string_view valueText = content.substr(pos + 1);
  for (const Entry& entry : current->entries)
    if (equalsNoCase(entry.name, name)) return;  // the first of duplicated names holds
  current->entries.push_back({std::move(name), parseValue(valueText)});
}

std::string ProfileDocument::serialize() const {
  std::string out;
  for (const Section& section : sections_) {
    if (!out.empty()) out += '\n';
    out += '[';
    out += section.name;
    out += "]\n";
    for (const Entry& entry : section.entries) {
      appendQuoted(out, entry.name);
      out += '=';
      appendValue(out, entry.value);
      out += '\n';
    }
  }
  return out;
}

ProfileDocument::Section* ProfileDocument::findSection(std::string_view section) {
  for (Section& s : sections_)
    if (equalsNoCase(s.name, section)) return &s;
  return nullptr;
}

const ProfileDocument::Section* ProfileDocument::findSection(std::string_view section) const {
  for (const Section& s : sections_)
    if (equalsNoCase(s.name, section)) return &s;
  return nullptr;
}

ProfileDocument::Section& ProfileDocument::sectionFor(std::string_view section) {
  if (Section* found = findSection(section)) return *found;
  sections_.push_back({std::string(section), {}});
  return sections_.back();
}

const ProfileValue* ProfileDocument::find(std::string_view section, std::string_view name) const {
  const Section* s = findSection(section);
  if (!s) return nullptr;
  for (const Entry& entry : s->entries)
    if (equalsNoCase(entry.name, name)) return &entry.value;
  return nullptr;
}

void ProfileDocument::set(std::string_view section, std::string_view name, ProfileValue value) {
  Section& s = sectionFor(section);
  for (Entry& entry : s.entries) {
    if (equalsNoCase(entry.name, name)) {
      entry.value = std::move(value);
      return;
    }
  }
  s.entries.push_back({std::string(name), std::move(value)});
}

bool ProfileDocument::remove(std::string_view section, std::string_view name) {
  Section* s = findSection(section);
  if (!s) return false;
  auto it = std::find_if(s->entries.begin(), s->entries.end(),
                         [&](const Entry& e) { return equalsNoCase(e.name, name); });
  if (it == s->entries.end()) return false;
  s->entries.erase(it);
  return true;
}

bool ProfileDocument::removeSection(std::string_view section) {
  size_t before = sections_.size();
  std::erase_if(sections_, [&](const Section& s) { return equalsNoCase(s.name, section) || isBelow(s.name, section); });
  return sections_.size() != before;
}

std::vector<std::string> ProfileDocument::valueNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* s = findSection(section))
    for (const Entry& entry : s->entries) names.push_back(entry.name);
  return names;
}

std::vector<std::string> ProfileDocument::sectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : sections_) names.push_back(s.name);
  return names;
}

}  // namespace lv
