#include "app_process.h"

#include "scratch.h"
#include "platform/tests/testutil.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

extern char** environ;

fs::path builtProgramFolder() {
  const char* bin = std::getenv("LV_BIN_DIR");
  return bin ? fs::path(bin) : fs::path("build/bin");
}

ProgramFolder::ProgramFolder(const std::string& testName) : dir_(scratchFolder(testName)) {}

ProgramFolder::~ProgramFolder() {
  std::error_code error;
  fs::remove_all(dir_, error);
}

void ProgramFolder::copyIn(const fs::path& file, const std::string& name) {
  fs::copy_file(file, dir_ / (name.empty() ? file.filename().string() : name), fs::copy_options::overwrite_existing);
}

void ProgramFolder::writeFile(const std::string& name, const std::string& text) {
  lvtest::writeFile((dir_ / name).string(), text);
}

std::string ProgramFolder::readFile(const std::string& name) const { return lvtest::readFile((dir_ / name).string()); }

bool ProgramFolder::exists(const std::string& name) const { return fs::exists(dir_ / name); }

namespace {

std::vector<std::string> environmentFor(const std::map<std::string, std::string>& overrides) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env.erase("DISPLAY");
  env.erase("WAYLAND_DISPLAY");
  for (const auto& [name, value] : overrides) {
    if (value.empty()) env.erase(name);
    else env[name] = value;
  }
  std::vector<std::string> list;
  for (const auto& [name, value] : env) list.push_back(name + "=" + value);
  return list;
}

}  // namespace

ProcessResult ProgramFolder::run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                                 int timeoutMs) const {
  std::map<std::string, std::string> all = {{"LUMIVEX_PROFILE", profilePath()}, {"XDG_STATE_HOME", (dir_ / "state").string()}};
  for (const auto& [name, value] : env) all[name] = value;
  std::vector<std::string> envList = environmentFor(all);
  std::vector<char*> envp;
  for (std::string& e : envList) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::string program = (dir_ / "Lumivex").string();
  std::vector<std::string> argList = {program};
  argList.insert(argList.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argList) argv.push_back(a.data());
  argv.push_back(nullptr);

  fs::path outFile = dir_ / "stdout.txt";
  fs::path errFile = dir_ / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());

  ProcessResult result;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    result.err = "spawn failed";
    return result;
  }
  int wstatus = 0;
  for (;;) {
    pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (!result.timedOut && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = lvtest::readFile(outFile.string());
  result.err = lvtest::readFile(errFile.string());
  return result;
}
