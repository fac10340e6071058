#pragma once
// The settings store in place of the registry profile "Software\CORVANE\<app>\...":
// one INI-style text file per application key, $XDG_CONFIG_HOME/CORVANE/<app>.ini
// (default ~/.config), or the file named by LUMIVEX_PROFILE (tests).
// Sections are named by the registry path below the application key ("Settings",
// "Recent File List", "Bars\\Bar0"); section and value names match case-insensitively;
// values keep their leading and trailing blanks; DWORD, string and binary values are
// kept apart (profiledocument.h has the file's text form).
// The program and both modules each compile their own copy and share the one file, so
// every write re-reads the file under a lock (flock on its folder) and replaces it
// atomically, and every read notices a file changed by another copy or process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv {

class Profile {
 public:
  // app: the application key ("Lumivex"). The file is chosen when first used.
  explicit Profile(std::string app);
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  const std::string& path() const;

  // Typed reads: a value of another type is not the value asked for (nullopt).
  std::optional<std::string> getString(const std::string& section, const std::string& name);
  std::optional<uint32_t> getDword(const std::string& section, const std::string& name);
  std::optional<std::vector<uint8_t>> getBinary(const std::string& section, const std::string& name);

  // Framework-style reads with defaults: a DWORD stored as a string (or the reverse)
  // is not the value asked for and gives the default.
  std::string getProfileString(const std::string& section, const std::string& name, const std::string& def = "");
  int getProfileInt(const std::string& section, const std::string& name, int def);

  // False when the file cannot be written (the file is then unchanged) or the section
  // name holds control characters.
  bool setString(const std::string& section, const std::string& name, const std::string& value);
  bool setDword(const std::string& section, const std::string& name, uint32_t value);
  bool setBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& value);

  // False when there was nothing to remove or the file cannot be written.
  bool removeValue(const std::string& section, const std::string& name);
  // Removes the section and every section below it ("Bars" removes "Bars\\Bar0").
  bool removeSection(const std::string& section);
  // Removes the whole profile file (the "unreg" command line flag). True when the file
  // is gone afterwards (also when there was none).
  bool removeAll();

  // Value names of a section in the order they were first written.
  std::vector<std::string> valueNames(const std::string& section);
  std::vector<std::string> sectionNames();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Where the profile of application key app lives: the file LUMIVEX_PROFILE names when
// it is set, else $XDG_CONFIG_HOME/CORVANE/<app>.ini ($HOME/.config when XDG_CONFIG_HOME
// is unset, empty or not absolute).
std::string profilePath(const std::string& app);

// The profile of the running program (application key = program name).
Profile& appProfile();

}  // namespace lv
