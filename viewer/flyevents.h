#pragma once
// The mouse events waiting for the navigation controller's cycle, which reports one of
// them each cycle. A button event that comes while another still waits goes behind it
// instead of replacing it: a press let go before the next cycle (a quick click) is then
// still reported as a press, and its release in the cycle after, in the order they came.
// A move is kept only while nothing else waits, and a button event replaces a waiting
// move, so a held drag reports what it always did.
#include <cstddef>

struct FlyEvent {
  int message = 0;  // 0, 512 move, 513 left down, 514 left up, 516 right down, 517 right up
  int drag = 0;     // the drag flag as the event left it
};

class FlyEvents {
 public:
  // A press or release (513, 514, 516, 517).
  void button(int message, int drag);
  // The mouse moved: 512, when nothing waits.
  void move(int drag);
  // The waiting event becomes message, whatever waited before ("CONTROL.MODIFY").
  void replace(int message, int drag);
  // The event this cycle reports (message 0 when none), and the next one moves up.
  FlyEvent take();
  // The message the next cycle reports, 0 when none.
  int next() const { return count_ ? waiting_[0].message : 0; }

 private:
  // A few are enough for the quickest double click between two cycles; when a stalled
  // cycle lets more come, the newest replaces the last, as a single slot would.
  static constexpr size_t kCapacity = 4;
  FlyEvent waiting_[kCapacity];
  size_t count_ = 0;
};
