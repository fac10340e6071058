// Splitting "archive\member" addresses and member-name comparison.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "filelib/xzfile.h"
#include "platform/paths.h"

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

size_t nextSeparator(std::string_view path, size_t from) {
  for (size_t i = from; i < path.size(); ++i)
    if (isSeparator(path[i])) return i;
  return std::string_view::npos;
}

// A "." or ".." component: its dots never mark an archive.
bool inDotComponent(std::string_view path, size_t dot) {
  size_t start = dot;
  while (start > 0 && !isSeparator(path[start - 1])) --start;
  size_t end = nextSeparator(path, dot);
  std::string_view component = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return component == "." || component == "..";
}

bool pathExists(const std::string& path, bool& isFolder) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  isFolder = S_ISDIR(st.st_mode);
  return true;
}

}  // namespace

bool SplitArchivePath(std::string_view path, std::string& archive, std::string& member) {
  archive.clear();
  member.clear();
  bool isFolder = false;
  if (pathExists(lv::resolveExisting(path), isFolder)) {
    if (isFolder) return false;
    member = lv::normalizePath(path);
    return true;
  }
  // The archive part ends at the separator after the first dotted component that is
  // not an existing folder; a dot with no separator after it belongs to a plain file.
  for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1)) {
    if (inDotComponent(path, dot)) continue;
    size_t end = nextSeparator(path, dot);
    if (end == std::string_view::npos) break;
    std::string prefix = lv::normalizePath(path.substr(0, end));
    if (lv::folderExists(prefix)) {
      dot = end;
      continue;
    }
    archive = prefix;
    member = lv::normalizePath(path.substr(end + 1));
    return true;
  }
  member = lv::normalizePath(path);
  return true;
}

bool FileExists(const std::string& path) {
  std::string real = lv::resolveExisting(path);
  int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool regular = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return regular;
}

bool SameMemberName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (isSeparator(x) && isSeparator(y)) continue;
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
  }
  return true;
}
