#include "platform/desktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace lv {
namespace {
std::vector<pid_t> g_viewers;

void collectEndedViewers() {
  std::erase_if(g_viewers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
}  // namespace

bool openWithDesktop(const std::string& folder, const std::string& file) {
  collectEndedViewers();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // An empty folder means "stay where we are": a chdir("") fails and would stop the start.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(file.c_str()), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  g_viewers.push_back(pid);
  return true;
}

}  // namespace lv
