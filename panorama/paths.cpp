#include "panorama/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/trace.h"
#include "filelib/vfile.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "platform/paths.h"
#include "platform/tempdir.h"

namespace {

constexpr size_t kCopyBlock = 64 * 1024;

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string withSeparator(std::string folder) {
  folder = lv::normalizePath(folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string pathFolder(const std::string& path) { return lv::folderOf(lv::normalizePath(path)); }
std::string pathTitle(const std::string& path) { return lv::fileTitleOf(lv::normalizePath(path)); }
std::string pathExt(const std::string& path) { return lv::extensionOf(lv::normalizePath(path)); }
std::string programFolder() { return lv::programFolder(); }

std::string currentFolder() {
  std::vector<char> buffer(4096);
  if (!getcwd(buffer.data(), buffer.size())) return "./";
  return withSeparator(buffer.data());
}

std::string existingPath(const std::string& path) { return lv::resolveExisting(lv::normalizePath(path)); }

bool fileExists(const std::string& path) {
  if (path.empty()) return false;
  return lv::fileExists(existingPath(path));
}

uint64_t fileSize(const std::string& path) {
  struct stat st {};
  if (stat(existingPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

std::string tempFolder() { return lv::privateTempFolder(); }

void clearTempFolder() {
  freeSinglePanorama();
  std::string folder = tempFolder();
  if (folder.empty()) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  int fd = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    struct stat st {};
    // Links are removed as links, never followed; sub-folders are not ours to empty.
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if ((S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) && st.st_uid == getuid()) unlinkat(fd, entry->d_name, 0);
  }
  closedir(dir);
  std::string path = folder.substr(0, folder.size() - 1);
  rmdir(path.c_str());
}

int copyFile(const std::string& destinationFolder, const std::string& sourceFolder, const std::string& fileName,
             int quiet) {
  std::string destination = withSeparator(destinationFolder) + fileName;
  std::string source = existingPath(withSeparator(sourceFolder) + fileName);
  traceLog("copy file '%s' <--- '%s'\n", destination.c_str(), source.c_str());
  if (destination == source || sameFile(destination, source)) return 1;
  CVFile in;
  if (!in.Open(source, CVFile::modeRead)) {
    // A source that is gone is bad input: the same caption as the image loader's box of
    // the same text. The destination's failures below are output failures, as a save's.
    if (!quiet) showMessage(0, "ERROR", "Can't find file %s", source.c_str());
    return 0;
  }
  CVFile out;
  if (!out.Open(destination, CVFile::modeWriter)) {
    if (!quiet) showMessage(0, "Error", "Can't write file %s", destination.c_str());
    return 0;
  }
  std::vector<char> block(kCopyBlock);
  bool ok = true;
  for (;;) {
    size_t n = in.Read(block.data(), block.size());
    if (n == 0) break;
    if (out.Write(block.data(), n) != n) {
      ok = false;
      break;
    }
    if (n < block.size()) break;
  }
  if (!ok || !out.Close()) {
    out.Discard();
    if (!quiet) showMessage(0, "Error", "Can't write file %s", destination.c_str());
    return 0;
  }
  return 1;
}
