#pragma once
// The mean of the last N samples (fewer until N have come).
#include <array>
#include <cstddef>

template <size_t N>
class RunningAverage {
 public:
  void add(double sample) {
    samples_[next_] = sample;
    next_ = (next_ + 1) % N;
    if (count_ < N) ++count_;
  }
  double average() const {
    if (count_ == 0) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < count_; ++i) sum += samples_[i];
    return sum / static_cast<double>(count_);
  }
  void clear() { count_ = next_ = 0; }

 private:
  std::array<double, N> samples_{};
  size_t next_ = 0, count_ = 0;
};
