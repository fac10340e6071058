#include "panorama/ui/historylogic.h"

#include <algorithm>

#include "platform/profile.h"

namespace panoui {

namespace {

constexpr int kComboHistoryKeys = 20;

void addNew(std::vector<std::string>& list, const std::string& text) {
  if (!isBlank(text) && std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

std::string key(const std::string& prefix, int n) { return prefix + std::to_string(n); }

// The stored values prefix1 ... up to the first empty one.
std::vector<std::string> storedUntilEmpty(lv::Profile& profile, const std::string& prefix) {
  std::vector<std::string> values;
  for (int n = 1; n <= kHotspotHistoryKeys; ++n) {
    std::string value = profile.getProfileString(kHotspotSection, key(prefix, n));
    if (value.empty()) break;
    values.push_back(value);
  }
  return values;
}

// The link's own value first (even empty: the combo then opens on it), then the others.
std::vector<std::string> hotspotList(const std::string& own, const std::vector<std::string>& others) {
  std::vector<std::string> list{own};
  for (const std::string& text : others)
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
  return list;
}

}  // namespace

bool isBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> HistoryLogic::fill(lv::Profile& profile, const std::string& section, const std::string& prefix,
                                            std::string* bound, const std::string& defaultValue, bool hasControl) {
  section_ = section, prefix_ = prefix, bound_ = bound, opening_ = defaultValue;
  std::vector<std::string> list;
  if (!hasControl) return list;
  addNew(list, opening_);
  if (bound_) addNew(list, *bound_);
  for (int n = 1; n <= kComboHistoryKeys; ++n) addNew(list, profile.getProfileString(section_, key(prefix_, n)));
  if (bound_) opening_ = *bound_;
  return list;
}

void HistoryLogic::save(lv::Profile& profile, const std::string& comboText, const std::vector<std::string>& list) {
  if (!bound_) return;
  *bound_ = comboText;
  std::vector<std::string> written{comboText};
  int k = 1;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& text = i == 0 ? opening_ : list[i];
    if (isBlank(text) || std::find(written.begin(), written.end(), text) != written.end()) continue;
    profile.setString(section_, key(prefix_, k++), text);
    written.push_back(text);
  }
}

std::vector<std::string> hotspotUrls(lv::Profile& profile, const std::string& url, const std::string& homePage) {
  std::vector<std::string> stored = storedUntilEmpty(profile, "URL");
  if (stored.empty()) stored.push_back(homePage);
  return hotspotList(url, stored);
}

std::vector<std::string> hotspotTargets(lv::Profile& profile, const std::string& target) {
  std::vector<std::string> stored = storedUntilEmpty(profile, "Target");
  if (stored.empty()) stored = {" _self", " _blank", " _parent", " _top"};
  return hotspotList(target, stored);
}

void writeHotspotHistory(lv::Profile& profile, const std::string& prefix, const std::string& current,
                         const std::vector<std::string>& list) {
  std::vector<std::string> values;
  addNew(values, trimmed(current));
  for (const std::string& text : list) addNew(values, trimmed(text));
  for (size_t k = 0; k < values.size() && k < static_cast<size_t>(kHotspotHistoryKeys); ++k)
    profile.setString(kHotspotSection, key(prefix, static_cast<int>(k) + 1), values[k]);
}

}  // namespace panoui
