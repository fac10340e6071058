#include "viewer/frameadvance.h"

#include <cmath>

float advanceFrame(FrameClock& clock, const FrameAdvanceInput& in) {
  const int p = in.playState;
  float current = in.current;
  const float ms = std::isfinite(in.msPerFrame) && in.msPerFrame > 0.0f ? in.msPerFrame : 40.0f;
  if (p != 0) {
    if (p != clock.lastPlayState) {
      // The time base puts the current frame where it is now (first frame at the base).
      const double offset = static_cast<double>(in.current - in.first) * ms;
      const int32_t shift = std::isfinite(offset) && std::fabs(offset) < 2.0e9 ? static_cast<int32_t>(offset) : 0;
      clock.timeBase = p > 0 ? in.now - static_cast<uint32_t>(shift) : in.now + static_cast<uint32_t>(shift);
    }
    if (in.first == in.last) {
      current = in.first;
    } else if (!in.timeBased) {
      current = current + static_cast<float>(p);
    } else {
      // Milliseconds since the base, across the 32-bit wrap of the clock.
      const int32_t elapsed = static_cast<int32_t>(in.now - clock.timeBase);
      const float frames = static_cast<float>(static_cast<double>(elapsed) / ms);
      current = p > 0 ? in.first + frames : in.first - frames;
    }
  }
  clock.lastPlayState = p;
  return current;
}
