#include "platform/tempdir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/paths.h"

namespace lv {

namespace {

// The temporary files of replaces in progress, for the handler of an interrupting signal:
// plain arrays, since the handler may only read memory and call unlink.
constexpr int kPendingSlots = 32;
char g_pendingPath[kPendingSlots][PATH_MAX];
volatile sig_atomic_t g_pendingUsed[kPendingSlots];
const int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes every pending temporary file, then lets the signal end the process as it would
// have without the handler. The old output is never touched: only the rename replaces it.
void removePendingAndDie(int signalNumber) {
  for (int i = 0; i < kPendingSlots; ++i)
    if (g_pendingUsed[i]) unlink(g_pendingPath[i]);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Installed once, and only for signals that still have their default action: a program
// that handles a signal itself keeps its handler (its files go when it unwinds).
void installSignalCleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signalNumber : kCleanedSignals) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int other : kCleanedSignals) sigaddset(&action.sa_mask, other);
    sigaction(signalNumber, &action, nullptr);
  }
}

// The slot that now names path, or -1 when every slot is taken (the file is then
// removed only by the destructor).
int addPending(const std::string& path) {
  installSignalCleanup();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (g_pendingUsed[i]) continue;
    std::memcpy(g_pendingPath[i], path.c_str(), path.size() + 1);
    g_pendingUsed[i] = 1;
    return i;
  }
  return -1;
}

void removePending(int slot) {
  if (slot >= 0) g_pendingUsed[slot] = 0;
}

// A folder that belongs to this user, is no link and that nobody else can enter.
bool isOwnPrivateFolder(const std::string& folder) {
  struct stat st {};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// The folders made in place of refused ones, each removed with everything in it when
// the process that made it exits: nobody but that process knows their names. A forked
// child inherits the list (and the exit handler) and leaves its parent's folders alone.
// The panorama module empties its folder from a static destructor, after the removal
// may have run: the removal only clears the list, and the list, constructed before any
// caller's function-local statics, is destroyed after them.
struct FallbackFolder {
  std::string refused, made;
  pid_t maker;
};
std::mutex g_fallbackLock;
std::vector<FallbackFolder> g_fallbacks;
bool g_removalRegistered = false;

void removeFallbackFolders() {
  std::lock_guard<std::mutex> lock(g_fallbackLock);
  std::error_code error;
  for (const FallbackFolder& folder : g_fallbacks)
    if (folder.maker == getpid() && isOwnPrivateFolder(folder.made))
      std::filesystem::remove_all(folder.made, error);  // links are not followed
  g_fallbacks.clear();
}

}  // namespace

std::string privateTempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string usual = (base && *base) ? base : "/tmp";
  if (usual.back() != '/') usual += '/';
  usual += programName() + "-" + std::to_string(getuid());
  std::lock_guard<std::mutex> lock(g_fallbackLock);
  // Once a fallback serves a base folder it keeps serving it, so every file of this run
  // (previews, prints, scans) stays in one place.
  for (const FallbackFolder& folder : g_fallbacks)
    if (folder.refused == usual && isOwnPrivateFolder(folder.made)) return folder.made + "/";
  if ((mkdir(usual.c_str(), 0700) == 0 || errno == EEXIST) && isOwnPrivateFolder(usual)) return usual + "/";
  // The usual folder is refused (others could reach it, it is a link, or it is someone
  // else's): a fresh folder of this process's own beside it, never the working folder.
  std::string pattern = usual + ".XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  if (!g_removalRegistered) {
    g_removalRegistered = true;
    std::atexit(removeFallbackFolders);
  }
  g_fallbacks.push_back(FallbackFolder{usual, pattern, getpid()});
  return pattern + "/";
}

ReplaceFile::ReplaceFile(std::string target) : target_(normalizePath(target)) {
  // A link is followed, so the file it names is replaced and the link stays a link.
  char resolved[PATH_MAX];
  struct stat link {};
  if (lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && realpath(target_.c_str(), resolved))
    target_ = resolved;
  // Anything but a regular file (a device, a pipe) is written in place: replacing it
  // with a file would destroy it.
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;  // a folder is never a file's target
  if (stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    temp_ = target_;
    inPlace_ = true;
    return;
  }
  std::string folder = folderOf(target_);
  std::string pattern = folder + "." + fileNameOf(target_) + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd >= 0) {
    close(fd);
    temp_ = pattern;
    pendingSlot_ = addPending(temp_);
  }
}

ReplaceFile::~ReplaceFile() {
  if (!committed_ && !inPlace_ && !temp_.empty()) unlink(temp_.c_str());
  removePending(pendingSlot_);
}

bool ReplaceFile::commit() {
  if (temp_.empty() || committed_) return false;
  if (inPlace_) return committed_ = true;
  // mkstemp makes the file 0600: a replaced file keeps its own mode, a new one gets
  // the usual mode for user files.
  struct stat old {};
  mode_t mode;
  if (stat(target_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // The data must be on disk before the rename makes it the file.
  int fd = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced || chmod(temp_.c_str(), mode) != 0) return false;
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  removePending(pendingSlot_);
  pendingSlot_ = -1;
  return true;
}

}  // namespace lv
