// The settings file as the panorama engine reads it: whatever the profile's text holds,
// every value the engine takes lies in the range the program gives it (the options
// pages' ranges, written out here on their own), flags are 0 or 1, choices one of their
// entries; the output size, the movie's codec quality and the options pages built from
// those values stay sane; and saving and loading again keeps the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzfile.h"
#include "panorama/options_advanced.h"
#include "panorama/options_general.h"
#include "panorama/panosettings.h"
#include "panorama/qtvrangles.h"
#include "platform/notice.h"
#include "platform/profile.h"

namespace {

struct Expected {
  const char* name;
  int32_t PanoSettings::*field;
  int32_t lowest, highest;
};
const Expected kExpected[] = {
    {"MaximumZoom", &PanoSettings::maximumZoom, 0, 1000}, {"JpegQuality", &PanoSettings::jpegQuality, 10, 100},
    {"ImageScale", &PanoSettings::imageScale, 10, 100},   {"OutputWidth", &PanoSettings::outputWidth, 10, 1024},
    {"OutputHeight", &PanoSettings::outputHeight, 10, 1024}, {"SaveHTML", &PanoSettings::saveHTML, 0, 1},
    {"SavePanel", &PanoSettings::savePanel, 0, 1},         {"AutoBlend", &PanoSettings::autoBlend, 0, 1},
    {"AutoContrast", &PanoSettings::autoContrast, 0, 1},   {"AutoStitch", &PanoSettings::autoStitch, 0, 1},
    {"AutoPreview", &PanoSettings::autoPreview, 0, 1},     {"SaveFormat", &PanoSettings::saveFormat, 0, 3},
    {"AlterFormat", &PanoSettings::alterFormat, 0, 3},     {"ProgressMode", &PanoSettings::progressMode, 0, 5},
    {"MoveMode", &PanoSettings::moveMode, 0, 4},           {"InitialVel", &PanoSettings::initialVel, 0, 100},
};

void check(bool ok, const char* what, long value) {
  if (ok) return;
  std::fprintf(stderr, "%s out of its range: %ld\n", what, value);
  std::abort();
}

void checkInRange(const PanoSettings& s) {
  for (const Expected& e : kExpected)
    check(s.*(e.field) >= e.lowest && s.*(e.field) <= e.highest, e.name, s.*(e.field));
  // Of the start direction only X has a range (Y and Z are carried as stored).
  check(s.initialPos[0] >= 0 && s.initialPos[0] <= 360, "InitialPosX", s.initialPos[0]);
  for (int i = 0; i < 3; ++i) check(s.mouseSens[i] >= 0 && s.mouseSens[i] <= 100, "MouseSens", s.mouseSens[i]);
}

bool sameValues(const PanoSettings& a, const PanoSettings& b) {
  for (const Expected& e : kExpected)
    if (a.*(e.field) != b.*(e.field)) return false;
  for (int i = 0; i < 3; ++i)
    if (a.initialPos[i] != b.initialPos[i] || a.mouseSens[i] != b.mouseSens[i]) return false;
  return a.webTitle == b.webTitle && a.webHome == b.webHome && a.loadingText == b.loadingText &&
         a.loadingImage == b.loadingImage;
}

int quiet(const std::string&, const std::string&, uint32_t type) { return lv::defaultAnswer(type); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = lvfuzz::enterScratchFolder("fuzzsettings");
  const std::string profile = folder + "Lumivex.ini";
  setenv("LUMIVEX_PROFILE", profile.c_str(), 1);
  lv::setNoticeHandler(quiet);
  {
    std::FILE* f = std::fopen(profile.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  PanoSettings& s = panoSettings();
  s = PanoSettings();
  loadSettings();
  checkInRange(s);
  check(vrCodecQuality(s.jpegQuality) >= 1 && vrCodecQuality(s.jpegQuality) <= 1023, "codec quality",
        vrCodecQuality(s.jpegQuality));

  // The options pages built from these values and stored again keep them in range.
  GeneralPageModel general(s);
  AdvancedPageModel advanced(s);
  PanoSettings stored = s;
  general.store(stored, lv::appProfile());
  advanced.store(stored);
  checkInRange(stored);

  // Written and read again: the same values.
  const PanoSettings taken = s;
  saveSettings();
  s = PanoSettings();
  loadSettings();
  if (!sameValues(s, taken)) {
    std::fprintf(stderr, "the settings saved do not load back as the same\n");
    std::abort();
  }
  unlink(profile.c_str());
  lv::setNoticeHandler(nullptr);
  return 0;
}
