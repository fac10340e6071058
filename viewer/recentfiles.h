#pragma once
// The recent-file list: the nine documents opened last, most recent first, kept in the
// profile as "Recent File List" "File1" ... "File9" (the keys the panorama module and the
// "FILE" stream read back). Free of the toolkit: the main frame draws it into its menu.
#include <functional>
#include <string>
#include <vector>

namespace lv {
class Profile;
}

class RecentFileList {
 public:
  static constexpr int kSize = 9;
  static constexpr char kSection[] = "Recent File List";

  explicit RecentFileList(lv::Profile& profile);

  // Reads the entries from the profile (empty keys and holes are skipped).
  void Load();
  // Writes File1..FileN and removes the keys of entries that no longer exist.
  void Save();
  // Puts path first; an entry of the same path moves up instead of appearing twice.
  void Add(const std::string& path);
  // Drops the entry at index (0 = File1); an index out of range is ignored.
  void Remove(int index);

  const std::vector<std::string>& entries() const { return entries_; }
  int size() const { return static_cast<int>(entries_.size()); }

  // Called after every change (the menu follows the list).
  std::function<void()> changed;

 private:
  void notify();

  lv::Profile& profile_;
  std::vector<std::string> entries_;
};
