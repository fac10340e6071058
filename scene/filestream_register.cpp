// "REGISTER": a saved or opened file's data strings are kept in the profile section
// "Recent File Data" under the file's name, beside the framework's recent-file list;
// only the entries of files still in that list survive.
#include <map>
#include <string>

#include "platform/profile.h"
#include "scene/filestream.h"

namespace {
constexpr const char* kRecentData = "Recent File Data";
constexpr const char* kRecentList = "Recent File List";
constexpr int kRecentFiles = 9;
constexpr int kMaxDataStrings = 100;

std::string recentKey(int i) { return "File" + std::to_string(i); }
}  // namespace

void CFileInp::registerFile() {
  const std::string name = bus->readString();
  if (name.empty()) return;
  // Without a document (batch mode) there is no recent-file list to add the name to.
  fileStreamHost().registerDocumentPath(name);
  std::string data;
  for (int i = 0; i < kMaxDataStrings; ++i) {
    const std::string value = bus->readString();
    if (value.empty()) break;
    if (i) data += ",";
    data += value;
  }
  lv::Profile& profile = lv::appProfile();
  profile.setString(kRecentData, name, data);

  std::map<std::string, std::string> kept;
  for (int i = 1; i <= kRecentFiles; ++i) {
    const std::string file = profile.getProfileString(kRecentList, recentKey(i));
    if (file.empty()) continue;
    const std::string value = profile.getProfileString(kRecentData, file);
    if (!value.empty()) kept[file] = value;
  }
  profile.removeSection(kRecentData);
  for (int i = 1; i <= kRecentFiles; ++i) {
    const std::string file = profile.getProfileString(kRecentList, recentKey(i));
    const auto it = kept.find(file);
    if (!file.empty() && it != kept.end()) profile.setString(kRecentData, file, it->second);
  }
}
