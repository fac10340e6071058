#pragma once
// Where the main frame goes: the saved rectangle when it is usable, the size presets
// (31001-31004), apart from the toolkit.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

struct WindowRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  // The sides come from the profile as any 32-bit values: the difference is taken wide
  // and held to the int range, which no screen reaches.
  int width() const { return span(left, right); }
  int height() const { return span(top, bottom); }
  static int span(int from, int to) {
    const int64_t d = static_cast<int64_t>(to) - from;
    return static_cast<int>(std::clamp<int64_t>(d, INT_MIN, INT_MAX));
  }
  bool operator==(const WindowRect&) const = default;
};

// The smallest saved window taken as it is, in both directions.
constexpr int kSmallestSavedSide = 256;

// A saved rectangle is used unless it is empty, larger than the screen, narrower or lower
// than 256 pixels, or wholly outside every screen.
bool savedRectUsable(const WindowRect& saved, int screenWidth, int screenHeight, const std::vector<WindowRect>& screens);

// The window resized to w x h about its centre, kept on the screen (left and top at
// least -1).
WindowRect presetRect(const WindowRect& window, int w, int h, int screenWidth, int screenHeight);

// The size of preset command id (31001-31004), false for another id.
bool presetSize(int id, int& w, int& h);

// How far the frame may be sized: windowed at least 256 x 256; full screen at most
// 1280 x 1024, or the size of the largest screen where that is larger: a full-screen
// frame covers its whole screen (-1: no limit).
struct TrackingLimits {
  int minWidth = -1, minHeight = -1, maxWidth = -1, maxHeight = -1;
  bool operator==(const TrackingLimits&) const = default;
};
TrackingLimits trackingLimits(bool fullScreen, int screenWidth, int screenHeight);
