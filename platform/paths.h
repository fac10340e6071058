#pragma once
// Paths as the rest of the system sees them: '/' separates folders, but paths read
// from files or messages may use '\' and are normalised. Windows file names are
// case-insensitive, so a file to read that does not exist as named is looked up
// case-insensitively (last component) in its folder.
#include <string>
#include <string_view>
#include <vector>

namespace lv {

// Every '\' becomes '/'. (Zip member addresses "archive\member" are split by the
// virtual file before normalising; do not normalise such an address whole.)
std::string normalizePath(std::string_view path);

// True when the path begins with '/' (after normalising).
bool isAbsolutePath(std::string_view path);

// A Windows drive form ("C:\photos\a.jpg") from an old project: true, and the file name.
bool isDrivePath(std::string_view path);

// The folder of the running program (from /proc/self/exe), ending with '/'.
const std::string& programFolder();
// The running program's file name without folder and extension ("Lumivex").
const std::string& programName();

// Folder part including the trailing '/', or "" when there is none.
std::string folderOf(std::string_view path);
// Last component ("a.jpg").
std::string fileNameOf(std::string_view path);
// Last component without its extension ("a"). The extension is looked for only after
// the last folder separator.
std::string fileTitleOf(std::string_view path);
// Extension with its dot (".jpg"), or "" — only after the last folder separator.
std::string extensionOf(std::string_view path);

// The path of an existing file for reading: the path itself when it exists, otherwise
// the entry of its folder whose name matches the last component case-insensitively;
// when neither exists the normalised path is returned unchanged.
std::string resolveExisting(std::string_view path);

// Case-insensitive wildcard match of a file name ('*', '?'); "*.*" matches every name.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Regular files of folder whose names match pattern, sorted by name.
std::vector<std::string> findFiles(std::string_view folder, std::string_view pattern);

bool fileExists(std::string_view path);
// Creates every missing folder on the way to path's folder part (mode as given).
void createFolders(std::string_view path, unsigned mode);
// The user's home folder: $HOME, else the password entry's.
std::string homeFolder();
// An XDG base folder: the variable's value when it is an absolute path, else
// $HOME/<fallback> ("~/.config", "~/.local/state"). Ends with '/'.
std::string xdgFolder(const char* variable, std::string_view fallback);
bool folderExists(std::string_view path);

// Case-insensitive comparison of ASCII text.
bool equalsNoCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);

}  // namespace lv
