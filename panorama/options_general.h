#pragma once
// The "General Options" page without a window: the numbers it edits with their ranges,
// the check states, the output format and alternate content lists, the "Save Panel"
// exchange of the shown size, the two "Set Default" groups and the page's store into the
// settings. The toolkit page shows this model and reads the user's input back into it.
#include <cstdint>
#include <string>
#include <vector>

#include "panorama/panosettings.h"
#include "panorama/ui/spinlogic.h"

namespace lv {
class Profile;
}

// The viewer panel's size, which "Save Panel" shows in place of the output size.
constexpr int32_t kPanelWidth = 380;
constexpr int32_t kPanelHeight = 210;

// Check boxes of the page, in the order of their states.
enum GeneralCheck : int32_t {
  kCheckSaveHTML, kCheckSavePanel, kCheckAutoBlend, kCheckAutoContrast, kCheckAutoStitch, kCheckAutoPreview,
  kGeneralChecks
};
extern const int32_t kGeneralCheckIds[kGeneralChecks];

class GeneralPageModel {
 public:
  // From the current settings: check states, numbers, ranges and control ids.
  explicit GeneralPageModel(const PanoSettings& settings);

  // The page opens: the remembered alternate per format ("AlterFormat%d", default 1),
  // the output format selected, the alternate list filled.
  void initialise(lv::Profile& profile, const PanoSettings& settings);

  static std::vector<std::string> formatEntries();
  // The alternate entries offered for the selected format.
  std::vector<std::string> alternateEntries() const;
  // The user chose another output format: the alternate list is refilled.
  void chooseFormat(int32_t index);
  // The user chose an alternate entry: remembered for the selected format.
  void chooseAlternate(int32_t index);
  // A check box was clicked: newChecks are the boxes' states now.
  void checksChanged(const int32_t (&newChecks)[kGeneralChecks]);
  // Typed values are clamped to their ranges.
  void clampAll();
  void setHtmlDefaults();
  void setImageDefaults();

  // The size edits and their buttons are enabled exactly when "Save Panel" is off.
  bool sizeEditable() const { return !checks[kCheckSavePanel]; }
  // The "Maximum Zoom" row is shown for formats 0 and 1.
  bool zoomVisible() const { return shownFormat() < 2; }

  // Copies the page into the settings and writes the remembered alternates.
  void store(PanoSettings& settings, lv::Profile& profile) const;

  panoui::SpinValue* spins() { return &width; }
  static constexpr int kSpins = 5;

  panoui::SpinValue width, height, scale, quality, zoom;  // field order of the page
  int32_t checks[kGeneralChecks] = {};
  int32_t format = -1;     // the "Output Format" selection, -1 none
  int32_t alternate = -1;  // the "Alternate Format" selection, -1 none
  int32_t remembered[4] = {1, 1, 1, 1};

 private:
  int32_t shownFormat() const { return format < 0 ? 0 : format % 4; }
  void refillAlternate();
};
