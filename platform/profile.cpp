#include "platform/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/profiledocument.h"

namespace lv {

namespace {

constexpr mode_t kNewFileMode = 0600;
constexpr mode_t kNewFolderMode = 0700;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Holds an exclusive flock on the profile's folder while a write re-reads and replaces
// the file. The folder is locked rather than the file because the file is replaced by
// rename, which would leave a lock on the old file behind.
class FolderLock {
 public:
  explicit FolderLock(const std::string& path) {
    std::string folder = folderOf(path);
    fd_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::string profilePath(const std::string& app) {
  const char* override = std::getenv("LUMIVEX_PROFILE");
  if (override && *override) return override;
  return xdgFolder("XDG_CONFIG_HOME", ".config") + "CORVANE/" + app + ".ini";
}

// The cached document is the content of the file last read or written. The file it came
// from stays open: while its inode is held no other file can take the same inode number,
// so comparing the identity and times of the file now at the path is a sound test for
// "changed by someone else".
struct Profile::Impl {
  std::string app;
  std::string path;
  ProfileDocument doc;
  int heldFd = -1;
  struct stat held {};
  bool haveCache = false;  // doc reflects the file at path (or its absence)

  ~Impl() { forget(); }

  const std::string& filePath() {
    if (path.empty()) path = profilePath(app);
    return path;
  }

  void forget() {
    if (heldFd >= 0) close(heldFd);
    heldFd = -1;
    haveCache = false;
  }

  void keep(int fd, ProfileDocument fresh) {
    forget();
    heldFd = fd;
    fstat(fd, &held);
    doc = std::move(fresh);
    haveCache = true;
  }

  // Brings doc up to date with the file. False only when the file exists but cannot be
  // read, in which case doc is left as it was.
  bool refresh() {
    int fd = open(filePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno != ENOENT) return false;
      forget();
      doc = ProfileDocument();
      haveCache = true;
      return true;
    }
    struct stat now {};
    if (fstat(fd, &now) == 0 && heldFd >= 0 && sameFile(now, held)) {
      close(fd);
      return true;
    }
    std::string text;
    if (!readAll(fd, text)) {
      close(fd);
      return false;
    }
    keep(fd, ProfileDocument::parse(text));
    return true;
  }

  // Writes fresh to a new file beside the profile and renames it over the profile.
  bool replaceFile(ProfileDocument fresh) {
    const std::string& target = filePath();
    mode_t mode = kNewFileMode;
    struct stat old {};
    if (stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
    std::string temp = target + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::string text = fresh.serialize();
    // No fsync: settings are written often, one value at a time, and the rename already
    // makes every reader see either the old file or the new one whole.
    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, text.data(), text.size()) &&
              std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    keep(fd, std::move(fresh));
    return true;
  }

  enum class Outcome { Written, Unchanged, Failed };

  // One write: lock, re-read, change, replace. change returns false when it changed nothing.
  Outcome update(const std::function<bool(ProfileDocument&)>& change) {
    // Most writes store what the file already holds (a batch job makes some eighty, and
    // two of them change anything): those need neither the lock nor a new file, so they
    // neither wait for another program's write nor pay for folders, lock and re-read.
    if (refresh() && haveCache) {
      ProfileDocument probe = doc;
      if (!change(probe)) return Outcome::Unchanged;
    }
    createFolders(filePath(), kNewFolderMode);
    FolderLock lock(filePath());
    if (!lock.held() || !refresh()) return Outcome::Failed;
    ProfileDocument fresh = doc;
    if (!change(fresh)) return Outcome::Unchanged;
    return replaceFile(std::move(fresh)) ? Outcome::Written : Outcome::Failed;
  }

  // Storing the value a name already has is a successful write that needs no new file.
  bool setValue(const std::string& section, const std::string& name, ProfileValue value) {
    if (!ProfileDocument::validSectionName(section)) return false;
    return update([&](ProfileDocument& fresh) {
             const ProfileValue* old = fresh.find(section, name);
             if (old && *old == value) return false;
             fresh.set(section, name, value);
             return true;
           }) != Outcome::Failed;
  }

  const ProfileValue* find(const std::string& section, const std::string& name) {
    refresh();
    return haveCache ? doc.find(section, name) : nullptr;
  }
};

Profile::Profile(std::string app) : impl_(std::make_unique<Impl>()) { impl_->app = std::move(app); }
Profile::~Profile() = default;

const std::string& Profile::path() const { return impl_->filePath(); }

std::optional<std::string> Profile::getString(const std::string& section, const std::string& name) {
  const ProfileValue* v = impl_->find(section, name);
  if (!v || v->type != ProfileValue::Type::String) return std::nullopt;
  return v->text;
}

std::optional<uint32_t> Profile::getDword(const std::string& section, const std::string& name) {
  const ProfileValue* v = impl_->find(section, name);
  if (!v || v->type != ProfileValue::Type::Dword) return std::nullopt;
  return v->dword;
}

std::optional<std::vector<uint8_t>> Profile::getBinary(const std::string& section, const std::string& name) {
  const ProfileValue* v = impl_->find(section, name);
  if (!v || v->type != ProfileValue::Type::Binary) return std::nullopt;
  return v->bytes;
}

std::string Profile::getProfileString(const std::string& section, const std::string& name, const std::string& def) {
  return getString(section, name).value_or(def);
}

int Profile::getProfileInt(const std::string& section, const std::string& name, int def) {
  std::optional<uint32_t> v = getDword(section, name);
  return v ? static_cast<int>(*v) : def;
}


bool Profile::setString(const std::string& section, const std::string& name, const std::string& value) {
  return impl_->setValue(section, name, ProfileValue::ofString(value));
}

bool Profile::setDword(const std::string& section, const std::string& name, uint32_t value) {
  return impl_->setValue(section, name, ProfileValue::ofDword(value));
}

bool Profile::setBinary(const std::string& section, const std::string& name, const std::vector<uint8_t>& value) {
  return impl_->setValue(section, name, ProfileValue::ofBinary(value));
}

bool Profile::removeValue(const std::string& section, const std::string& name) {
  return impl_->update([&](ProfileDocument& doc) { return doc.remove(section, name); }) == Impl::Outcome::Written;
}

bool Profile::removeSection(const std::string& section) {
  return impl_->update([&](ProfileDocument& doc) { return doc.removeSection(section); }) == Impl::Outcome::Written;
}

bool Profile::removeAll() {
  FolderLock lock(impl_->filePath());
  bool gone = unlink(impl_->filePath().c_str()) == 0 || errno == ENOENT;
  impl_->forget();
  return gone;
}

std::vector<std::string> Profile::valueNames(const std::string& section) {
  impl_->refresh();
  return impl_->doc.valueNames(section);
}

std::vector<std::string> Profile::sectionNames() {
  impl_->refresh();
  return impl_->doc.sectionNames();
}

Profile& appProfile() {
  static Profile profile(programName());
  return profile;
}

}  // namespace lv
