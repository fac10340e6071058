#pragma once
// The line reader of one configuration file. Lines are read in pieces of at most 255
// characters (the rest of a longer line is the next line); keys, section headers and
// section names are case-insensitive, values keep their case.
#include <cstdio>
#include <string>

class IniReader {
 public:
  IniReader() = default;
  IniReader(const IniReader&) = delete;
  IniReader& operator=(const IniReader&) = delete;
  ~IniReader();

  // Opens the file named by the extension rules of readConfiguration; false when it
  // does not open.
  bool open(const char* name, const char* extension);
  bool isOpen() const { return file_ != nullptr; }
  void close();

  // Reads the next line; false at the end of the file (the reader is then rewound).
  bool nextLine();

  // Inside any section, or inside one whose name contains word (any case).
  bool inSection() const { return !section_.empty(); }
  bool inSection(const char* word) const;

  // Skips blanks, "=" and at most one ",".
  void skipSeparators();
  // True when the key (the line up to its first "=") contains every given word and no
  // entry has matched this line yet; a match moves the parse position to the value.
  bool keyMatch(const char* word1, const char* word2 = nullptr, const char* word3 = nullptr);

  // Reads a number at the parse position: "on"/"off", "0x" hexadecimal, or decimal.
  // Nothing found: def.
  double numberValue(double def);
  // Reads hexadecimal digits at the parse position: def when there are none.
  int hexValue(int def);
  // Reads a text value of at most size - 1 characters; a value that starts with a
  // double quote runs to its closing quote.
  std::string textValue(size_t size);

  // Raw mode: lines are taken without comment removal and lower-casing.
  void setRaw(bool raw) { raw_ = raw; }
  // The line from the parse position to its end.
  const char* rest() const { return line_ + pos_; }
  const char* line() const { return line_; }

 private:
  void prepareLine();
  void readSectionHeader();

  std::FILE* file_ = nullptr;
  char line_[256] = {};
  size_t pos_ = 0;
  std::string section_;
  bool matched_ = false;
  bool raw_ = false;
};
