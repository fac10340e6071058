#pragma once
// The toolkit-free side of the number edit with its two auto-repeat arrow buttons: the
// value with its range, and the stepping of a held button, driven by a timer that the
// toolkit side (or a test) supplies.
#include <cstdint>
#include <optional>
#include <string>

namespace panoui {

// The timer a repeat button runs: one id, restarted with a new delay on every tick.
class RepeatTimer {
 public:
  virtual ~RepeatTimer() = default;
  virtual void start(int id, int milliseconds) = 0;
  virtual void stop(int id) = 0;
};

// What a step does around the value: the page reads all its controls into their
// values first and writes them all back afterwards.
class ControlPage {
 public:
  virtual ~ControlPage() = default;
  virtual void readControls() = 0;
  virtual void writeControls() = 0;
};

// The number of a spin edit. Minimum and maximum stay -1 until set.
struct SpinValue {
  float minimum = -1.0f;
  float maximum = -1.0f;
  int32_t editId = 0, leftId = 0, rightId = 0;
  float value = 0.0f;
  float kept = 0.0f;

  void set(float v, int32_t edit, int32_t left, int32_t right, float low, float high);
  // Adds step and clamps to the range.
  void stepBy(float step);
};

// The number as the edit shows it: up to six significant digits, shortest form.
std::string spinText(float value);
// The number typed in the edit; none when the text is no number.
std::optional<float> parseSpinText(const std::string& text);

// One arrow button: a press starts the timer with the first delay; every tick steps the
// owner and restarts it with a fifth of that; the release steps once more and stops it.
class RepeatStepper {
 public:
  static constexpr int kTimerId = 1001;

  RepeatStepper(float step, RepeatTimer& timer) : step_(step), timer_(timer) {}
  void setOwner(SpinValue* owner, ControlPage* page) { owner_ = owner, page_ = page; }

  void pressed();
  void tick();
  void released();

  float firstDelay = 200.0f;

 private:
  float step_;
  RepeatTimer& timer_;
  SpinValue* owner_ = nullptr;
  ControlPage* page_ = nullptr;
};

}  // namespace panoui
