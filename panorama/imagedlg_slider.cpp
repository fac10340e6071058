// The image dialog's slider arithmetic.
#include "panorama/imagedlg_slider.h"

#include <algorithm>
#include <cmath>

// Converts between slider positions, images and strip offsets, keeping no state. An image's
// resting place is its index times the units per image. glideTarget picks where a released slider
// settles, and glidePositions lists the steps there. The remaining functions handle rotation,
// preview blending, panorama scrolling and which controls appear.
int32_t glideTarget(int32_t position, int32_t units) {
  if (units <= 1) return position;
  const int32_t base = position / units * units;
  const int32_t r = position - base;
  // Products avoid fractions: with 64 units, remainders up to 18 fall back, those from 46 go
  // forward, and those between stay.
  if (r * 7 < units * 2) return base;
  if (r * 7 > units * 5) return base + units;
  return position;
}

std::vector<int32_t> glidePositions(int32_t position, int32_t units) {
  const int32_t target = glideTarget(position, units);
  // At least 1, or fewer than 16 units would never reach the target. From 18 with 64 units the
  // steps are 14, 10, 6, 2, 0.
  const int32_t step = std::max(1, units / 16);
  std::vector<int32_t> positions;
  while (position != target) {
    position = position < target ? std::min(target, position + step) : std::max(target, position - step);
    positions.push_back(position);
  }
  return positions;
}

int32_t spinRotation(int32_t rotation, int32_t delta) { return (((rotation + delta) % 4) + 4) % 4; }

std::string rotateLabel(const std::string& word, int32_t rotation) {
  static const char* const kAngles[] = {"", " 90", " 180", " 270"};
  return word + kAngles[spinRotation(rotation, 0)];
}

// With 5 images of 64 units, 64 becomes 192; an empty list gives 0.
int32_t reversedPosition(int32_t position, int32_t count, int32_t units) {
  return std::max(0, (count - 1) * units - position);
}

PreviewSpot previewSpot(int32_t position, int32_t count, int32_t units, bool reverse) {
  PreviewSpot spot;
  if (count <= 0 || units <= 0) return spot;
  const float exact = static_cast<float>(position) / static_cast<float>(units);
  spot.index = std::clamp(position / units, 0, count - 1);
  // Position 96 of 64 units gives index 1 and fraction 0.5. Reversing mirrors only the index.
  spot.fraction = std::clamp(exact - static_cast<float>(spot.index), 0.0f, 1.0f);
  if (reverse) spot.index = count - 1 - spot.index;
  return spot;
}

// A 4000 by 1000 strip gives 5.33, cut to 5, plus 1: 6 views. The result is at least 2.
int32_t panoramaViews(int32_t width, int32_t height, int32_t rotation) {
  if (rotation % 2) std::swap(width, height);
  const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
  return static_cast<int32_t>(std::max(1.0, aspect * 1.3333333)) + 1;
}

int32_t panoramaStripOffset(int32_t position, int32_t units, int32_t stops, int32_t stripWidth, int32_t viewWidth) {
  const int64_t range = static_cast<int64_t>(std::max(1, stops) - 1) * std::max(1, units);
  const int64_t hidden = std::max(0, stripWidth - viewWidth);
  if (range <= 0 || hidden <= 0) return 0;
  const int64_t at = std::clamp<int64_t>(position, 0, range);
  // The product is taken in 64 bits. Halfway along the range, half of the hidden width is scrolled
  // away.
  return static_cast<int32_t>(at * hidden / range);
}

ShownControls shownControls(bool multiSelect, int32_t count, bool panorama) {
  ShownControls shown;
  // A panorama is a single entry, yet needs the slider to scroll.
  shown.slider = count > 1 || panorama;
  shown.reverse = multiSelect && count >= 2 && !panorama;
  shown.rotation = multiSelect;
  return shown;
}
