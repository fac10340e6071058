#include "core/app_help.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <vector>

#include "core/app.h"
#include "core/config.h"
#include "core/trace.h"
#include "platform/paths.h"

extern char** environ;

bool isSafeHelpName(const std::string& name) {
  if (name.empty()) return false;
  std::string normal = lv::normalizePath(name);
  if (lv::isAbsolutePath(normal) || lv::isDrivePath(name)) return false;
  if (normal.find(':') != std::string::npos) return false;  // URLs and drive forms
  std::string_view rest = normal;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

namespace {
std::vector<pid_t> g_viewers;

// Viewers started earlier that have ended are collected, so none stays a zombie.
void collectEndedViewers() {
  std::erase_if(g_viewers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

bool openWithDesktop(const std::string& folder, const std::string& file) {
  collectEndedViewers();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  g_viewers.push_back(pid);
  return true;
}

bool CVistrelApp::openHelp() {
  const std::string& name = configSettings().helpFile;
  if (!isSafeHelpName(name)) {
    traceLog("Help file refused: %s\n", name.c_str());
    return false;
  }
  std::string path = programFolder_ + lv::normalizePath(name);
  return openWithDesktop(programFolder_, path);
}
