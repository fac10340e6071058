/*
 * Keeps the waiting events oldest first in a fixed array; count_ marks the end, and take() shifts
 * the rest down one place.
 */
#include "viewer/flyevents.h"

void FlyEvents::button(int message, int drag) {
  if (count_ == 1 && waiting_[0].message == 512) count_ = 0;
  // When full, the last slot is given up, which keeps the write below inside the array.
  if (count_ == kCapacity) --count_;
  waiting_[count_++] = FlyEvent{message, drag};
}

void FlyEvents::move(int drag) {
  if (count_ == 0) waiting_[count_++] = FlyEvent{512, drag};
}

void FlyEvents::replace(int message, int drag) {
  count_ = 0;
  if (message != 0) waiting_[count_++] = FlyEvent{message, drag};
}

FlyEvent FlyEvents::take() {
  if (count_ == 0) return FlyEvent{};
  const FlyEvent first = waiting_[0];
  for (size_t i = 1; i < count_; ++i) waiting_[i - 1] = waiting_[i];
  --count_;
  return first;
}
