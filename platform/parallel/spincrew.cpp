// The crew: one published step at a time, its pieces claimed one by one, helper threads
// that spin between steps and sleep after a linger without any.
#include "platform/parallel/spincrew.h"

#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace lv {
namespace {

using Clock = std::chrono::steady_clock;

// A step's number, its piece count and the next piece to hand out, in one word: a piece
// is claimed by one exchange that also proves the step is still the one the claimer
// read, so a helper that fell behind can never take a piece of a later step.
struct Claim {
  uint32_t step;
  uint16_t count, next;
};
uint64_t pack(Claim c) { return uint64_t{c.step} << 32 | uint64_t{c.count} << 16 | c.next; }
Claim unpack(uint64_t word) {
  return {static_cast<uint32_t>(word >> 32), static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word)};
}

class Crew {
 public:
  static constexpr int kMostPieces = 0xffff;

  Crew() : creator_(getpid()) {}

  // The helpers run the code of the deliverable that holds the crew, and a module may be
  // unloaded at any time (a window program closed right after a search step): so the
  // crew ends with its deliverable, and only once every helper thread has ended (a
  // joined thread runs nothing more; a task of the library's, or a detached thread,
  // still runs a few instructions of the module after saying it is done).
  ~Crew() {
    crewEnded.store(true, std::memory_order_release);
    {
      std::lock_guard<std::mutex> lock(sleep_);
      ending_.store(true, std::memory_order_seq_cst);
    }
    wake_.notify_all();
    // A child process made by fork() has none of its parent's helpers.
    if (getpid() != creator_) {
      for (std::thread& helper : helpers_) helper.detach();
      return;
    }
    for (std::thread& helper : helpers_) helper.join();
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Set for good once the crew has ended (static objects ending after it find no crew).
  static inline std::atomic<bool> crewEnded{false};

  // False while a step is running: the crew serves one caller at a time, and a step asked
  // for from inside a piece (on the caller or on a helper) runs where it was asked for.
  bool run(int count, int helpers, const std::function<void(int)>& body) {
    if (busy_.test_and_set(std::memory_order_acquire)) return false;
    const uint32_t step = ++steps_;
    body_.store(&body, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    claims_.store(pack({step, static_cast<uint16_t>(count), 0}), std::memory_order_seq_cst);
    callHelpers(helpers);
    takePieces(step, body);
    for (int spins = 0; done_.load(std::memory_order_acquire) < count; ++spins) {
      if (spins < 4096)
        _mm_pause();
      else
        std::this_thread::yield();  // a helper holding a piece was put off its processor
    }
    busy_.clear(std::memory_order_release);
    return true;
  }

 private:
  // The next piece of `step`, or -1 when it has none left (or is no longer current).
  int claim(uint32_t step) {
    uint64_t word = claims_.load(std::memory_order_acquire);
    for (Claim c = unpack(word); c.step == step && c.next < c.count; c = unpack(word)) {
      if (claims_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel)) return c.next;
    }
    return -1;
  }

  void takePieces(uint32_t step, const std::function<void(int)>& body) {
    for (int k; (k = claim(step)) >= 0;) {
      body(k);
      done_.fetch_add(1, std::memory_order_release);
    }
  }

  // Starts helpers up to `wanted` (never more than the machine has processors besides
  // the caller's) and wakes those asleep. Only the caller that holds the crew gets here.
  void callHelpers(int wanted) {
    static const int most = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    wanted = std::min(wanted, most);
    while (!noMoreThreads_ && static_cast<int>(helpers_.size()) < wanted) {
      try {
        helpers_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        noMoreThreads_ = true;  // the system gives no more threads: the caller does the rest
      }
    }
    // The step was published before this look (both in one total order, as is the
    // sleeper's count before its own look at the step): a helper either sees the step or
    // is counted here and woken.
    if (sleeping_.load(std::memory_order_seq_cst) > 0) {
      { std::lock_guard<std::mutex> lock(sleep_); }
      wake_.notify_all();
    }
  }

  uint32_t currentStep() const { return unpack(claims_.load(std::memory_order_seq_cst)).step; }

  // A body read after its step's number belongs to that step or to a later one; a later
  // one is only published once every piece of this step was claimed, and then the claim
  // fails, so a piece never runs with another step's body. Between steps a helper spins
  // for a while, then sleeps until the next step comes.
  void help() {
    uint32_t served = 0;  // no step has that number: the current one is tried at once
    while (!ending_.load(std::memory_order_acquire)) {
      Clock::time_point idleSince = Clock::now();
      for (unsigned spins = 1; !ending_.load(std::memory_order_relaxed); ++spins) {
        const uint32_t step = currentStep();
        if (step != served) {
          takePieces(step, *body_.load(std::memory_order_relaxed));
          served = step;
          idleSince = Clock::now();
          continue;
        }
        _mm_pause();
        if (spins % 256 == 0 && Clock::now() - idleSince > std::chrono::microseconds(kCrewLingerMicros)) break;
      }
      std::unique_lock<std::mutex> lock(sleep_);
      sleeping_.fetch_add(1, std::memory_order_seq_cst);
      wake_.wait(lock, [&] { return ending_.load(std::memory_order_seq_cst) || currentStep() != served; });
      sleeping_.fetch_sub(1, std::memory_order_relaxed);
    }
  }

  const pid_t creator_;
  std::vector<std::thread> helpers_;
  bool noMoreThreads_ = false;
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  uint32_t steps_ = 0;  // the caller's count of published steps (the first is 1)
  std::atomic<const std::function<void(int)>*> body_{nullptr};
  alignas(64) std::atomic<uint64_t> claims_{0};
  alignas(64) std::atomic<int> done_{0};
  alignas(64) std::atomic<int> sleeping_{0};
  std::atomic<bool> ending_{false};
  std::mutex sleep_;
  std::condition_variable wake_;
};

Crew& crew() {
  static Crew shared;
  return shared;
}

}  // namespace

void crewFor(int count, int threads, const std::function<void(int)>& body) {
  const int helpers = std::min(threads, count) - 1;
  if (helpers < 1 || count > Crew::kMostPieces || Crew::crewEnded.load(std::memory_order_acquire) ||
      !crew().run(count, helpers, body))
    for (int k = 0; k < count; ++k) body(k);
}

}  // namespace lv
