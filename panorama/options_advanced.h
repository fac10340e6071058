#pragma once
// The "Advanced Options" page without a window: the viewer's start-up and mouse numbers,
// the progress and movement lists, and the four texts of the web page with their
// histories in the profile.
#include <cstdint>
#include <string>
#include <vector>

#include "panorama/panosettings.h"
#include "panorama/ui/spinlogic.h"

// One history combo of the page: its control, profile section, history key prefix, the
// text setting it edits and that setting's default.
struct HistoryComboSpec {
  int32_t id;
  const char* section;
  const char* prefix;
  std::string PanoSettings::*setting;
  std::string PanoSettings::*defaultValue;
};
// In the order of their filling and saving; "LoadingText " ends in a blank, so that
// its numbers follow a blank.
extern const HistoryComboSpec kHistoryCombos[4];

class AdvancedPageModel {
 public:
  explicit AdvancedPageModel(const PanoSettings& settings);

  static std::vector<std::string> progressEntries();
  static std::vector<std::string> moveEntries();
  void clampAll();
  // Copies the numbers and list selections into the settings (the history combos save
  // themselves).
  void store(PanoSettings& settings) const;

  panoui::SpinValue* spins() { return &position; }
  static constexpr int kSpins = 5;

  panoui::SpinValue position, velocity, senseX, senseY, senseZ;
  int32_t progress = -1;  // "Progress Bar" selection, -1 none (an edited text)
  int32_t move = -1;      // "Movement Mode" selection
};
