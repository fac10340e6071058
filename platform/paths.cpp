#include "platform/paths.h"

#include <dirent.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace lv {

std::string normalizePath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool isAbsolutePath(std::string_view path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

bool isDrivePath(std::string_view path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
         (path[2] == '\\' || path[2] == '/');
}

namespace {
std::string readSelfExe() {
  std::string buf(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return "./";
  buf.resize(static_cast<size_t>(n));
  return buf;
}
}  // namespace

const std::string& programFolder() {
  static const std::string folder = folderOf(readSelfExe());
  return folder;
}

const std::string& programName() {
  static const std::string name = fileTitleOf(readSelfExe());
  return name;
}

std::string folderOf(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return "";
  return std::string(path.substr(0, slash + 1));
}

std::string fileNameOf(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fileTitleOf(std::string_view path) {
  std::string name = fileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string extensionOf(std::string_view path) {
  std::string name = fileNameOf(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot);
}

bool fileExists(std::string_view path) {
  struct stat st {};
  return stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void createFolders(std::string_view path, unsigned mode) {
  std::string folder = folderOf(normalizePath(path));
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), static_cast<mode_t>(mode));
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/";
}

std::string xdgFolder(const char* variable, std::string_view fallback) {
  const char* value = std::getenv(variable);
  std::string folder = (value && value[0] == '/') ? std::string(value) : homeFolder() + "/" + std::string(fallback);
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool folderExists(std::string_view path) {
  struct stat st {};
  return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string resolveExisting(std::string_view path) {
  std::string normal = normalizePath(path);
  struct stat st {};
  if (stat(normal.c_str(), &st) == 0) return normal;
  std::string folder = folderOf(normal);
  std::string name = fileNameOf(normal);
  if (name.empty()) return normal;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return normal;
  // Of several names that differ only in case, the smallest in byte order is taken, so
  // the choice does not depend on the order of the folder's entries.
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (equalsNoCase(entry->d_name, name) && (found.empty() || entry->d_name < found)) found = entry->d_name;
  }
  closedir(dir);
  return found.empty() ? normal : folder + found;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  // Only '*' and '?' are wildcards in these patterns: brackets and backslashes are
  // ordinary characters of a file name, so they are escaped for fnmatch.
  std::string escaped;
  for (char c : pattern) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return fnmatch(escaped.c_str(), std::string(name).c_str(), FNM_CASEFOLD) == 0;
}

std::vector<std::string> findFiles(std::string_view folder, std::string_view pattern) {
  std::vector<std::string> names;
  std::string dirName = folder.empty() ? "." : normalizePath(folder);
  DIR* dir = opendir(dirName.c_str());
  if (!dir) return names;
  std::string prefix = dirName.back() == '/' ? dirName : dirName + "/";
  while (dirent* entry = readdir(dir)) {
    std::string entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (!wildcardMatch(pattern, entryName)) continue;
    if (fileExists(prefix + entryName)) names.push_back(entryName);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string toUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace lv
