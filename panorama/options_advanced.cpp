// The "Advanced Options" page's model.
#include "panorama/options_advanced.h"

#include <cmath>

// Feeds the "Advanced Options" page from the settings and writes its edits back. The constructor
// loads five ranged numbers and two list selections, the toolkit edits them, and store limits and
// truncates the numbers into the settings. Both entry lists must keep the sizes the constructor
// passes to selectionOf, because a selection is an index into them. The history combos are only
// described here, by pointers to settings members.
const HistoryComboSpec kHistoryCombos[4] = {
    {1196, kAdvancedSection, "WebTitle", &PanoSettings::webTitle, &PanoSettings::defaultWebTitle},
    {1197, kAdvancedSection, "WebHome", &PanoSettings::webHome, &PanoSettings::defaultWebHome},
    {1198, kAdvancedSection, "LoadingText ", &PanoSettings::loadingText, &PanoSettings::defaultLoadingText},
    {1199, kAdvancedSection, "LoadingImage", &PanoSettings::loadingImage, &PanoSettings::defaultLoadingImage},
};

namespace {

// A negative stored value (from an old profile) selects the default entry.
int32_t selectionOf(int32_t stored, int32_t entries, int32_t fallback) {
  return stored < 0 ? fallback : stored % entries;
}

constexpr int32_t kDefaultProgressMode = 2;
constexpr int32_t kDefaultMoveMode = 0;

int32_t truncated(float v) { return static_cast<int32_t>(std::trunc(v)); }

}  // namespace

AdvancedPageModel::AdvancedPageModel(const PanoSettings& s) {
  position.set(static_cast<float>(s.initialPos[0]), 1023, 1175, 1176, 0, 360);
  velocity.set(static_cast<float>(s.initialVel), 1024, 1177, 1178, 0, 100);
  senseX.set(static_cast<float>(s.mouseSens[0]), 1026, 1179, 1180, 0, 100);
  senseY.set(static_cast<float>(s.mouseSens[1]), 1027, 1181, 1182, 0, 100);
  senseZ.set(static_cast<float>(s.mouseSens[2]), 1025, 1183, 1184, 0, 100);
  // The remainder keeps the index inside the six entries: a stored 7 selects 1, "Style1", and -1
  // selects the default 2, "Style2".
  progress = selectionOf(s.progressMode, 6, kDefaultProgressMode);
  move = selectionOf(s.moveMode, 5, kDefaultMoveMode);
}

std::vector<std::string> AdvancedPageModel::progressEntries() {
  std::vector<std::string> entries = {" <none>"};
  for (int i = 1; i <= 5; ++i) entries.push_back("  Style" + std::to_string(i));
  return entries;
}

std::vector<std::string> AdvancedPageModel::moveEntries() {
  return {" <none>", " To the Right", " To the Left", " Right / Left", " Left / Right"};
}

void AdvancedPageModel::clampAll() {
  // A step of zero moves nothing but applies the range. The loop walks the members in declaration
  // order from position, so kSpins must match their number.
  for (int i = 0; i < kSpins; ++i) spins()[i].stepBy(0.0f);
}

void AdvancedPageModel::store(PanoSettings& s) const {
  // A combo showing no entry keeps the setting as it was.
  if (progress >= 0) s.progressMode = progress;
  if (move >= 0) s.moveMode = move;
  // Clamping a copy lets this const method leave the shown numbers as typed.
  AdvancedPageModel clamped = *this;
  clamped.clampAll();
  s.initialPos[0] = truncated(clamped.position.value);
  s.initialVel = truncated(clamped.velocity.value);
  s.mouseSens[0] = truncated(clamped.senseX.value);
  s.mouseSens[1] = truncated(clamped.senseY.value);
  s.mouseSens[2] = truncated(clamped.senseZ.value);
}
