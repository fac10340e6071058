/*
 * Holds the number behind a spin edit, converts it to and from text, and steps it while an arrow
 * button is held. A step reads the page, changes the value and writes the page back.
 */
#include "panorama/ui/spinlogic.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/clocale.h"

namespace panoui {

void SpinValue::set(float v, int32_t edit, int32_t left, int32_t right, float low, float high) {
  value = kept = v;
  editId = edit, leftId = left, rightId = right;
  minimum = low, maximum = high;
}

void SpinValue::stepBy(float step) {
  value += step;
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
}

std::string spinText(float value) {
  char text[32];
  lv::CLocaleScope c;
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  return text;
}

std::optional<float> parseSpinText(const std::string& text) {
  lv::CLocaleScope c;
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod sets errno only on an error, so an old ERANGE left here would reject a good number.
  errno = 0;
  const double v = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0') return std::nullopt;
  return static_cast<float>(v);
}

void RepeatStepper::pressed() { timer_.start(kTimerId, static_cast<int>(firstDelay)); }

void RepeatStepper::tick() {
  if (!owner_) return;
  if (page_) page_->readControls();
  owner_->stepBy(step_);
  if (page_) page_->writeControls();
  // With the default delay this is 200 * 0.2 = 40 ms between repeats.
  timer_.start(kTimerId, static_cast<int>(firstDelay * 0.2f));
}

// tick restarts the timer, so stop has to come last.
void RepeatStepper::released() {
  tick();
  timer_.stop(kTimerId);
}

}  // namespace panoui
