/*
 * Keeps a list of distinct paths in memory and copies it to and from numbered profile keys. Load
 * replaces the list; Add and Remove change only memory, so Save must follow for the profile to
 * match.
 */
#include "viewer/recentfiles.h"

#include <algorithm>

#include "platform/profile.h"

namespace {
std::string keyOf(int index) { return "File" + std::to_string(index + 1); }
}  // namespace

RecentFileList::RecentFileList(lv::Profile& profile) : profile_(profile) {}

void RecentFileList::Load() {
  entries_.clear();
  for (int i = 0; i < kSize; ++i) {
    std::string path = profile_.getProfileString(kSection, keyOf(i), "");
    // The first of two equal paths wins, and later entries close up over gaps.
    if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end())
      entries_.push_back(path);
  }
  notify();
}

void RecentFileList::Save() {
  for (int i = 0; i < kSize; ++i) {
    if (i < size()) profile_.setString(kSection, keyOf(i), entries_[static_cast<size_t>(i)]);
    else profile_.removeValue(kSection, keyOf(i));
  }
}

void RecentFileList::Add(const std::string& path) {
  if (path.empty()) return;
  entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
  entries_.insert(entries_.begin(), path);
  if (size() > kSize) entries_.resize(kSize);
  notify();
}

void RecentFileList::Remove(int index) {
  if (index < 0 || index >= size()) return;
  entries_.erase(entries_.begin() + index);
  notify();
}

void RecentFileList::notify() {
  // Calling an empty std::function would throw, so an unset callback is skipped.
  if (changed) changed();
}
