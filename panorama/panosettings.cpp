#include "panorama/panosettings.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "panorama/panomessages.h"
#include "platform/profile.h"

namespace {

// The maker's home page, offered as the page's home link until the user sets another.
constexpr const char* kDefaultWebHome = "https://lumivex.example/";

// How a stored number is held to what the program can use. A range clamps, as the
// options pages do with a typed value; a flag takes any non-zero value as on; a choice
// among radio buttons or list entries (0..choices - 1) keeps the last choice for a value
// outside them (a page with none selected gives -1, which is never stored).
struct Limits {
  enum Kind { kRange, kFlag, kChoice } kind;
  int32_t lowest;
  int32_t highest;
};
constexpr Limits range(int32_t lowest, int32_t highest) { return {Limits::kRange, lowest, highest}; }
constexpr Limits kFlag = {Limits::kFlag, 0, 1};
constexpr Limits choices(int32_t count) { return {Limits::kChoice, 0, count - 1}; }

struct IntValue {
  const char* section;
  const char* name;
  int32_t PanoSettings::*field;
  Limits limits;
};

bool isValid(const IntValue& v, int32_t value) {
  return v.limits.kind != Limits::kChoice || (value >= v.limits.lowest && value <= v.limits.highest);
}

struct ArrayValue {
  const char* section;
  const char* name;
  int32_t (PanoSettings::*field)[3];
  int index;
  Limits limits;
};

struct TextValue {
  const char* section;
  const char* name;
  std::string PanoSettings::*field;
};

// The ranges are those of the options pages (a hand-edited profile or a command-line
// value is held to them as a typed one is).
const IntValue kIntValues[] = {
    {kSettingsSection, "MaximumZoom", &PanoSettings::maximumZoom, range(0, 1000)},
    {kSettingsSection, "JpegQuality", &PanoSettings::jpegQuality, range(10, 100)},
    {kSettingsSection, "ImageScale", &PanoSettings::imageScale, range(10, 100)},
    {kSettingsSection, "OutputWidth", &PanoSettings::outputWidth, range(10, 1024)},
    {kSettingsSection, "OutputHeight", &PanoSettings::outputHeight, range(10, 1024)},
    {kSettingsSection, "SaveHTML", &PanoSettings::saveHTML, kFlag},
    {kSettingsSection, "SavePanel", &PanoSettings::savePanel, kFlag},
    {kSettingsSection, "AutoBlend", &PanoSettings::autoBlend, kFlag},
    {kSettingsSection, "AutoContrast", &PanoSettings::autoContrast, kFlag},
    {kSettingsSection, "AutoStitch", &PanoSettings::autoStitch, kFlag},
    {kSettingsSection, "AutoPreview", &PanoSettings::autoPreview, kFlag},
    {kSettingsSection, "SaveFormat", &PanoSettings::saveFormat, choices(4)},
    {kSettingsSection, "AlterFormat", &PanoSettings::alterFormat, choices(4)},
    // The entries of the Advanced page's "Progress Bar" and "Movement Mode" lists.
    {kAdvancedSection, "ProgressMode", &PanoSettings::progressMode, choices(6)},
    {kAdvancedSection, "MoveMode", &PanoSettings::moveMode, choices(5)},
};

// Any stored number: for a value that no page offers and no output reads, which is
// only carried from one save of the profile to the next.
constexpr Limits kCarried = range(INT32_MIN, INT32_MAX);

// The start direction in degrees of the panorama. Only X has a page control and reaches
// the outputs; Y and Z stay as stored (no range of theirs is known, and holding them to
// X's would rewrite, with a warning, a value that changes nothing).
const ArrayValue kArrayValues[] = {
    {kAdvancedSection, "InitialPosX", &PanoSettings::initialPos, 0, range(0, 360)},
    {kAdvancedSection, "InitialPosY", &PanoSettings::initialPos, 1, kCarried},
    {kAdvancedSection, "InitialPosZ", &PanoSettings::initialPos, 2, kCarried},
};

const IntValue kVelocity = {kAdvancedSection, "InitialVel", &PanoSettings::initialVel, range(0, 100)};

const ArrayValue kSensValues[] = {
    {kAdvancedSection, "MouseSensX", &PanoSettings::mouseSens, 0, range(0, 100)},
    {kAdvancedSection, "MouseSensY", &PanoSettings::mouseSens, 1, range(0, 100)},
    {kAdvancedSection, "MouseSensZ", &PanoSettings::mouseSens, 2, range(0, 100)},
};

const TextValue kTextValues[] = {
    {kAdvancedSection, "WebTitle", &PanoSettings::webTitle},
    {kAdvancedSection, "WebHome", &PanoSettings::webHome},
    {kAdvancedSection, "LoadingText", &PanoSettings::loadingText},
    {kAdvancedSection, "LoadingImage", &PanoSettings::loadingImage},
};

// Tells once per value read (not at every load of the same profile) which setting was
// out of range and what stands in its place.
void reportOutOfRange(const char* section, const char* name, int32_t stored, const Limits& limits, int32_t used) {
  static std::set<std::string> reported;
  const std::string key = std::string(section) + "\\" + name + "=" + std::to_string(stored);
  if (!reported.insert(key).second) return;
  showMessage(0, "WARNING", "The setting \"%s\" in [%s] is %d, outside %d to %d: %d is used instead.", name, section,
              stored, limits.lowest, limits.highest, used);
}

// The stored value held to its limits; current stays for a missing value and for a
// choice outside the choices.
int32_t limitedValue(lv::Profile& p, const char* section, const char* name, const Limits& limits, int32_t current) {
  const int32_t stored = p.getProfileInt(section, name, current);
  int32_t used = stored;
  switch (limits.kind) {
    case Limits::kFlag:
      return stored != 0 ? 1 : 0;
    case Limits::kRange:
      used = std::clamp(stored, limits.lowest, limits.highest);
      break;
    case Limits::kChoice:
      if (stored < limits.lowest || stored > limits.highest) used = current;
      break;
  }
  if (used != stored) reportOutOfRange(section, name, stored, limits, used);
  return used;
}

void loadInt(lv::Profile& p, const IntValue& v, PanoSettings& s) {
  s.*(v.field) = limitedValue(p, v.section, v.name, v.limits, s.*(v.field));
}

void loadInt(lv::Profile& p, const ArrayValue& v, PanoSettings& s) {
  int32_t& field = (s.*(v.field))[v.index];
  field = limitedValue(p, v.section, v.name, v.limits, field);
}

void saveInt(lv::Profile& p, const char* section, const char* name, int32_t value) {
  p.setDword(section, name, static_cast<uint32_t>(value));
}

}  // namespace

PanoSettings::PanoSettings() : webHome(kDefaultWebHome), defaultWebHome(kDefaultWebHome) {}

PanoSettings& panoSettings() {
  static PanoSettings settings;
  return settings;
}

// The "Settings" values come first, then the "Advanced" ones, in the order of the table.
void loadSettings() {
  lv::Profile& p = lv::appProfile();
  PanoSettings& s = panoSettings();
  for (const IntValue& v : kIntValues) loadInt(p, v, s);
  for (const ArrayValue& v : kArrayValues) loadInt(p, v, s);
  loadInt(p, kVelocity, s);
  for (const ArrayValue& v : kSensValues) loadInt(p, v, s);
  for (const TextValue& v : kTextValues) s.*(v.field) = p.getProfileString(v.section, v.name, s.*(v.field));
}

void saveSettings() {
  lv::Profile& p = lv::appProfile();
  const PanoSettings& s = panoSettings();
  for (const IntValue& v : kIntValues)
    if (isValid(v, s.*(v.field))) saveInt(p, v.section, v.name, s.*(v.field));
  for (const ArrayValue& v : kArrayValues) saveInt(p, v.section, v.name, (s.*(v.field))[v.index]);
  saveInt(p, kVelocity.section, kVelocity.name, s.*(kVelocity.field));
  for (const ArrayValue& v : kSensValues) saveInt(p, v.section, v.name, (s.*(v.field))[v.index]);
  for (const TextValue& v : kTextValues) p.setString(v.section, v.name, s.*(v.field));
}
