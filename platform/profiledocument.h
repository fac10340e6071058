#pragma once
// The text form of one profile file and its values in memory.
//
//   [Settings]
//   "Title"="Lumivex"
//   "Trace"=dword:00000002
//   "Window"=hex:2c,00,00,00
//
// Names and strings are quoted so that leading and trailing blanks survive; inside
// quotes '\\', '"' and control bytes are escaped ("\\", "\"", "\xHH"). Each value
// carries its type, so a DWORD and a string are never taken for one another.
// Hand-edited lines without quotes are read leniently (name and value as they stand).
// Sections and value names match ASCII case-insensitively and keep the case in which
// they were first written, as the registry does.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

struct ProfileValue {
  enum class Type { String, Dword, Binary };
  Type type = Type::String;
  std::string text;
  uint32_t dword = 0;
  std::vector<uint8_t> bytes;

  static ProfileValue ofString(std::string text);
  static ProfileValue ofDword(uint32_t value);
  static ProfileValue ofBinary(std::vector<uint8_t> bytes);
  bool operator==(const ProfileValue&) const = default;
};

class ProfileDocument {
 public:
  static ProfileDocument parse(std::string_view text);
  std::string serialize() const;

  // Null when the section or the value is missing.
  const ProfileValue* find(std::string_view section, std::string_view name) const;
  // Creates the section when needed; an existing value keeps its name's case.
  void set(std::string_view section, std::string_view name, ProfileValue value);
  bool remove(std::string_view section, std::string_view name);
  // Removes the section and every section below it ("Bars" takes "Bars\Bar0" along).
  bool removeSection(std::string_view section);
  std::vector<std::string> valueNames(std::string_view section) const;
  std::vector<std::string> sectionNames() const;

  // Section names cannot hold line breaks or other control bytes.
  static bool validSectionName(std::string_view section);

 private:
  struct Entry {
    std::string name;
    ProfileValue value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* findSection(std::string_view section);
  const Section* findSection(std::string_view section) const;
  Section& sectionFor(std::string_view section);
  void parseLine(std::string_view line, Section*& current);

  std::vector<Section> sections_;
};

}  // namespace lv
