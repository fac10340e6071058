#pragma once
// The play commands of the main frame (200-206) and the frame slider's position, apart
// from the toolkit.
#include <cstdint>
#include <functional>

class CDskTbl;

constexpr int kPlayStop = 200, kPlayNext = 201, kPlayPrevious = 202, kPlaySeekStart = 203, kPlaySeekEnd = 204,
              kPlayForward = 205, kPlayRewind = 206;

// Runs a play command on the table's frame range; drawOne draws one frame (called with
// the play state 0 for the seeks, which then restore it). False when the table has no
// frame range or id is not a play command.
bool runPlayCommand(int id, CDskTbl& table, int& playState, const std::function<void()>& drawOne);

struct PlayEnabling {
  bool stopChecked;
  bool stepsEnabled;  // 201-204
  bool forwardChecked;
  bool rewindChecked;
};
PlayEnabling playEnabling(int playState);

// The slider's position for current frame f and last frame L (signed 16-bit):
// L = 0 gives 0, otherwise the fraction of f plus floor(f) modulo |L| (raised by |L|
// when negative), truncated. A frame that is not a finite number gives 0.
int frameSliderPosition(float current, uint16_t last);
