#pragma once
// The frame advance of one render pass: by the play state, per pass when playback is
// not time-based, or from the clock since the time base when it is.
#include <cstdint>

struct FrameClock {
  int lastPlayState = 0;   // the play state the previous pass saw
  uint32_t timeBase = 0;   // clock milliseconds at which the first frame would have shown
};

struct FrameAdvanceInput {
  int playState = 0;
  float first = 0, last = 0, current = 0;
  float msPerFrame = 40.0f;  // not finite or not positive: 40
  bool timeBased = true;
  uint32_t now = 0;
};

// The new current frame; clock takes the play state and the time base.
float advanceFrame(FrameClock& clock, const FrameAdvanceInput& in);
