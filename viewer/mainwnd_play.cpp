/*
 * Carries out the playback commands on the table's frame range and turns a frame number into a
 * slider position. The play direction is one int held by the caller: 1 forward, -1 rewind, 0
 * stopped.
 */
#include "viewer/mainwnd_play.h"

#include <cmath>
#include <cstdlib>

#include "scene/dsktbl.h"

bool runPlayCommand(int id, CDskTbl& table, int& playState, const std::function<void()>& drawOne) {
  FrameRange* range = table.SlotRecords<FrameRange>(kSlotFrameRange);
  if (!range) return false;
  auto seek = [&](float frame) {
    range->SetCurrent(frame);
    const int kept = playState;
    playState = 0;
    if (drawOne) drawOne();
    playState = kept;
  };
  switch (id) {
    case kPlayStop: playState = 0; break;
    case kPlayNext: range->SetCurrent(range->current() + 1.0f); break;
    case kPlayPrevious: range->SetCurrent(range->current() - 1.0f); break;
    case kPlaySeekStart: seek(static_cast<float>(range->first())); break;
    case kPlaySeekEnd: seek(static_cast<float>(range->last())); break;
    // Choosing the direction already running stops it; choosing the other one switches at once,
    // from -1 to 1.
    case kPlayForward: playState = playState == 1 ? 0 : 1; break;
    case kPlayRewind: playState = playState == -1 ? 0 : -1; break;
    default: return false;
  }
  return true;
}

PlayEnabling playEnabling(int playState) {
  return PlayEnabling{playState == 0, playState == 0, playState == 1, playState == -1};
}

int frameSliderPosition(float current, uint16_t last) {
  const int span = std::abs(static_cast<int>(static_cast<int16_t>(last)));
  if (span == 0 || !std::isfinite(current)) return 0;
  // Flooring first keeps the fraction positive below zero: f = -0.5 with L = 10 has floor -1,
  // wraps to 9, adds 0.5 and gives 9.
  const double whole = std::floor(static_cast<double>(current));
  double wrapped = std::fmod(whole, static_cast<double>(span));
  if (wrapped < 0) wrapped += span;
  return static_cast<int>((static_cast<double>(current) - whole) + wrapped);
}
