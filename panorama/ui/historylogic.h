#pragma once
// The toolkit-free side of the history combos: which texts a combo lists and what it
// writes back to the profile. Texts are compared exactly; a text of blanks only counts as
// blank.
#include <string>
#include <vector>

namespace lv {
class Profile;
}

namespace panoui {

bool isBlank(const std::string& text);
// Blanks trimmed at both ends.
std::string trimmed(const std::string& text);

// CHistoryCombo's list: the default first, the bound setting's value, then the section's
// values prefix1 ... prefix20, without blanks and repeats.
class HistoryLogic {
 public:
  // Returns the list; the combo shows the bound setting's value (*bound), which becomes
  // the opening value. Without a control (hasControl false) the list stays empty.
  std::vector<std::string> fill(lv::Profile& profile, const std::string& section, const std::string& prefix,
                                std::string* bound, const std::string& defaultValue, bool hasControl = true);
  // The combo's text becomes the bound setting; the history is written most recent
  // first: the opening value (for position 0), then the other list texts, without
  // blanks, repeats and the new value itself. Nothing without a bound setting.
  void save(lv::Profile& profile, const std::string& comboText, const std::vector<std::string>& list);

  const std::string& opening() const { return opening_; }

 private:
  std::string section_, prefix_, opening_;
  std::string* bound_ = nullptr;
};

// The hotspot dialog's histories in section "HotSpot".
constexpr const char* kHotspotSection = "HotSpot";
constexpr int kHotspotHistoryKeys = 19;
// The link's URL, then "URL1" ... until the first empty value; the home page address
// when there is no stored value at all.
std::vector<std::string> hotspotUrls(lv::Profile& profile, const std::string& url, const std::string& homePage);
// The link's target, then "Target1" ...; the four frame names when none is stored.
std::vector<std::string> hotspotTargets(lv::Profile& profile, const std::string& target);
// Writes prefix1 ...: the current value first, then the list, without empty values and
// repeats.
void writeHotspotHistory(lv::Profile& profile, const std::string& prefix, const std::string& current,
                         const std::vector<std::string>& list);

}  // namespace panoui
