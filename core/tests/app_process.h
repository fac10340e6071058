#pragma once
// Runs the program as a subprocess from a private program folder: the program and the
// modules are copied there with a configuration of the test's own, so that the
// program finds them beside itself.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct ProcessResult {
  int status = -1;        // exit status, or -1 when it had to be killed
  bool timedOut = false;
  std::string out;        // standard output
  std::string err;        // standard error
  std::chrono::milliseconds elapsed{0};
};

class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& testName);
  ~ProgramFolder();

  const std::filesystem::path& path() const { return dir_; }
  // Copies a file into the program folder (under its own name, or as name).
  void copyIn(const std::filesystem::path& file, const std::string& name = "");
  void writeFile(const std::string& name, const std::string& text);
  std::string readFile(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs the program with args; the environment holds no display and a private
  // profile unless env says otherwise ("" removes a variable).
  ProcessResult run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                    int timeoutMs = 15000) const;

  std::string profilePath() const { return (dir_ / "profile.ini").string(); }

 private:
  std::filesystem::path dir_;
};

// The folder of the built program (build/bin).
std::filesystem::path builtProgramFolder();
