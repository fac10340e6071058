/*
 * Works out window rectangles and size limits from plain numbers, without touching a window. The
 * frame passes in its own rectangle and the screen sizes and applies what comes back.
 */
#include "viewer/mainwnd_placement.h"

#include <algorithm>

namespace {

bool overlaps(const WindowRect& a, const WindowRect& b) {
  // Edges that only touch do not count: a window starting at 1920 is outside a screen that ends at
  // 1920.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One axis of a preset: start and end of the span of size length about centre.
void placeSpan(int start, int end, int length, int screen, int& outStart, int& outEnd) {
  outStart = std::max((start + end) / 2 - length / 2, -1);
  outEnd = outStart + length;
  if (outEnd > screen) {
    // A span from 1300 to 2100 on a screen of 1920 moves to 1120-1920. One longer than the screen
    // is cut: 1024 on 800 becomes -1 to 800.
    outStart = std::max(screen - length, -1);
    outEnd = screen;
  }
}

}  // namespace

bool savedRectUsable(const WindowRect& saved, int screenWidth, int screenHeight, const std::vector<WindowRect>& screens) {
  if (saved.width() <= 0 || saved.height() <= 0) return false;
  if (saved.width() > screenWidth || saved.height() > screenHeight) return false;
  if (saved.width() < kSmallestSavedSide || saved.height() < kSmallestSavedSide) return false;
  // A window that no screen shows cannot be reached to move it back.
  return std::any_of(screens.begin(), screens.end(), [&](const WindowRect& s) { return overlaps(saved, s); });
}

WindowRect presetRect(const WindowRect& window, int w, int h, int screenWidth, int screenHeight) {
  WindowRect r;
  placeSpan(window.left, window.right, w, screenWidth, r.left, r.right);
  placeSpan(window.top, window.bottom, h, screenHeight, r.top, r.bottom);
  return r;
}

TrackingLimits trackingLimits(bool fullScreen, int screenWidth, int screenHeight) {
  TrackingLimits limits;
  if (fullScreen) {
    // The minimums stay at -1, no limit.
    limits.maxWidth = std::max(1280, screenWidth), limits.maxHeight = std::max(1024, screenHeight);
  } else {
    limits.minWidth = limits.minHeight = kSmallestSavedSide;
  }
  return limits;
}

bool presetSize(int id, int& w, int& h) {
  switch (id) {
    case 31001: w = 400, h = 300; return true;
    case 31002: w = 640, h = 480; return true;
    case 31003: w = 800, h = 600; return true;
    case 31004: w = 1024, h = 720; return true;
    // w and h are left untouched here.
    default: return false;
  }
}
