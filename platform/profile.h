#pragma once
// The settings store in place of the registry profile "Software\CORVANE\<app>\...":
// one INI-style text file per application key, $XDG_CONFIG_HOME/CORVANE/<app>.ini
// (default ~/.config), or the file named by LUMIVEX_PROFILE (tests).
// Sections are named by the registry path below the application key ("Settings",
// "Recent File List", "Bars\\Bar0"); value names match case-insensitively; values keep
// their leading and trailing blanks; DWORD and string values are kept apart.
// The program and both modules each compile their own copy and share the one file, so
// every write re-reads the file under a lock and replaces it atomically, and reads
// notice a file changed by another copy.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lv {

class Profile {
 public:
  // app: the application key ("Lumivex"). The file is chosen when first used.
  explicit Profile(std::string app);

  const std::string& path() const;

  std::optional<std::string> getString(const std::string& section, const std::string& name);
  std::optional<uint32_t> getDword(const std::string& section, const std::string& name);
  std::optional<std::vector<uint8_t>> getBinary(const std::string& section, const std::string& name);

  // Framework-style reads with defaults: a DWORD stored as a string (or the reverse)
  // is not the value asked for and gives the default.
  std::string getProfileString(const std::string& section, const std::string& name, const std::string& def = "");
  int getProfileInt(const std::string& section, const std::string& name, int def);

  bool setString(const std::string& section, const std::string& name, const std::string& value);
  bool setDword(const std::string& section, const std::string& name, uint32_t value);
  bool setBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& value);

  bool removeValue(const std::string& section, const std::string& name);
  // Removes the section and every section below it ("Bars" removes "Bars\\Bar0").
  bool removeSection(const std::string& section);
  // Removes the whole profile file (the "unreg" command line flag).
  bool removeAll();

  std::vector<std::string> valueNames(const std::string& section);

 private:
  struct Impl;
  std::string app_;
  mutable std::string path_;
};

// The profile of the running program (application key = program name).
Profile& appProfile();

}  // namespace lv
