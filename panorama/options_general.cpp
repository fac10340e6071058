// The "General Options" page's model.
#include "panorama/options_general.h"

#include <algorithm>
#include <cmath>

#include "platform/profile.h"

// Holds the "General Options" page's state between the settings, the profile and the toolkit.
// After construction, initialise must load the remembered alternates and pick the format; later
// choices go through refillAlternate, which keeps the alternate valid for the format. While "Save
// Panel" is on, width and height show the panel size and their kept fields carry the real output
// size, which store writes.
const int32_t kGeneralCheckIds[kGeneralChecks] = {1155, 1140, 1157, 1158, 1159, 1160};

namespace {

// A stored value selects its entry by its remainder; a negative stored value (from an
// old profile) selects the default.
int32_t selectionOf(int32_t stored, int32_t entries, int32_t fallback) {
  return stored < 0 ? fallback : stored % entries;
}

int32_t truncated(float v) { return static_cast<int32_t>(std::trunc(v)); }

void showClamped(panoui::SpinValue& spin, float shown) {
  // Overwrites the shown value, so a caller that still needs the old one must copy it to kept
  // first.
  spin.value = shown;
  spin.stepBy(0.0f);
}

}  // namespace

GeneralPageModel::GeneralPageModel(const PanoSettings& s) {
  const int32_t states[kGeneralChecks] = {s.saveHTML, s.savePanel, s.autoBlend, s.autoContrast, s.autoStitch,
                                          s.autoPreview};
  for (int i = 0; i < kGeneralChecks; ++i) checks[i] = states[i] ? 1 : 0;
  width.set(static_cast<float>(s.outputWidth), 1023, 1175, 1176, 10, 1024);
  height.set(static_cast<float>(s.outputHeight), 1024, 1177, 1178, 10, 1024);
  scale.set(static_cast<float>(s.imageScale), 1026, 1179, 1180, 10, 100);
  quality.set(static_cast<float>(s.jpegQuality), 1027, 1181, 1182, 10, 100);
  zoom.set(static_cast<float>(s.maximumZoom), 1025, 1183, 1184, 0, 1000);
  // Runs after width and height have taken the output size, since it replaces what they show with
  // 380 by 210.
  if (checks[kCheckSavePanel]) {
    showClamped(width, kPanelWidth);
    showClamped(height, kPanelHeight);
  }
}

void GeneralPageModel::initialise(lv::Profile& profile, const PanoSettings& s) {
  for (int i = 0; i < 4; ++i) {
    const int32_t value = profile.getProfileInt(kSettingsSection, "AlterFormat" + std::to_string(i), 1);
    // A negative value would stay negative after the remainder in refillAlternate and pass its
    // size test, leaving the list without a selection.
    remembered[i] = value < 0 ? 1 : value;
  }
  format = selectionOf(s.saveFormat, 4, 0);
  // Needs both remembered and format, so it comes last.
  refillAlternate();
}

std::vector<std::string> GeneralPageModel::formatEntries() {
  return {"  QXR   JAVA", "  MOV  QTVR", "  JPEG JScript", "  JPEG File"};
}

std::vector<std::string> GeneralPageModel::alternateEntries() const {
  std::vector<std::string> entries = {"     <none>", "  Warning Text"};
  if (shownFormat() < 2) entries.insert(entries.end(), {"  JPEG Static", "  JPEG JScript"});
  return entries;
}

void GeneralPageModel::refillAlternate() {
  const int32_t f = shownFormat();
  int32_t choice = remembered[f] % 4;
  // Formats 2 and 3 offer two entries, so a remembered 3 falls back to 1, "Warning Text"; for
  // formats 0 and 1 it stands. The correction goes into remembered too, so store writes it to the
  // profile.
  if (choice >= static_cast<int32_t>(alternateEntries().size())) {
    remembered[f] = 1;
    choice = 1;
  }
  alternate = choice;
}

void GeneralPageModel::chooseFormat(int32_t index) {
  format = index < 0 ? -1 : index % 4;
  refillAlternate();
}

void GeneralPageModel::chooseAlternate(int32_t index) {
  alternate = index;
  // Clearing the selection leaves the format's remembered choice alone.
  if (index >= 0) remembered[shownFormat()] = index % 4;
}

void GeneralPageModel::checksChanged(const int32_t (&newChecks)[kGeneralChecks]) {
  const bool panelBefore = checks[kCheckSavePanel] != 0;
  for (int i = 0; i < kGeneralChecks; ++i) checks[i] = newChecks[i] ? 1 : 0;
  const bool panelNow = checks[kCheckSavePanel] != 0;
  // A click on another box must stop here; otherwise, with the panel on, kept would be overwritten
  // by the panel size.
  if (panelNow == panelBefore) return;
  if (panelNow) {
    width.kept = width.value;
    height.kept = height.value;
    showClamped(width, kPanelWidth);
    showClamped(height, kPanelHeight);
  } else {
    showClamped(width, width.kept);
    showClamped(height, height.kept);
  }
}

void GeneralPageModel::clampAll() {
  for (int i = 0; i < kSpins; ++i) spins()[i].stepBy(0.0f);
}

void GeneralPageModel::setHtmlDefaults() {
  checks[kCheckSaveHTML] = 1;
  checks[kCheckSavePanel] = 1;
  // Sets kept directly, because the shown value may already be the panel size: the page shows 380
  // by 210 while store writes 400 by 250.
  width.kept = std::min(std::max(400.0f, width.minimum), width.maximum);
  height.kept = std::min(std::max(250.0f, height.minimum), height.maximum);
  showClamped(width, kPanelWidth);
  showClamped(height, kPanelHeight);
}

void GeneralPageModel::setImageDefaults() {
  checks[kCheckAutoBlend] = 1;
  checks[kCheckAutoContrast] = 1;
  showClamped(scale, 75);
  showClamped(quality, 75);
  showClamped(zoom, 100);
  format = 0;
  // Reset before the refill, which reads the entry for format 0 and so selects "Warning Text".
  for (int32_t& r : remembered) r = 1;
  refillAlternate();
}

void GeneralPageModel::store(PanoSettings& s, lv::Profile& profile) const {
  for (int i = 0; i < 4; ++i)
    profile.setDword(kSettingsSection, "AlterFormat" + std::to_string(i), static_cast<uint32_t>(remembered[i]));
  // A list without a selection keeps the setting as it was.
  if (format >= 0) s.saveFormat = format;
  if (alternate >= 0) s.alterFormat = alternate;
  GeneralPageModel clamped = *this;
  clamped.clampAll();
  const bool panel = checks[kCheckSavePanel] != 0;
  auto keptInRange = [](const panoui::SpinValue& spin) { return std::min(std::max(spin.kept, spin.minimum), spin.maximum); };
  // The kept size is limited separately from the shown value: a kept width of 2000 is stored as
  // 1024.
  clamped.width.kept = keptInRange(clamped.width);
  clamped.height.kept = keptInRange(clamped.height);
  s.outputWidth = truncated(panel ? clamped.width.kept : clamped.width.value);
  s.outputHeight = truncated(panel ? clamped.height.kept : clamped.height.value);
  s.imageScale = truncated(clamped.scale.value);
  s.jpegQuality = truncated(clamped.quality.value);
  s.maximumZoom = truncated(clamped.zoom.value);
  s.saveHTML = checks[kCheckSaveHTML];
  s.savePanel = checks[kCheckSavePanel];
  s.autoBlend = checks[kCheckAutoBlend];
  s.autoContrast = checks[kCheckAutoContrast];
  s.autoStitch = checks[kCheckAutoStitch];
  s.autoPreview = checks[kCheckAutoPreview];
}
