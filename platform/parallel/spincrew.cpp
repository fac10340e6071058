// The crew: one published step at a time, its pieces claimed one by one, helpers that
// spin between steps and leave after a linger without any.
#include "platform/parallel/spincrew.h"

#include <immintrin.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace lv {
namespace {

using Clock = std::chrono::steady_clock;

// Set on a thread while it runs a crew's pieces: a crew started from a piece runs there,
// in order, rather than waiting for helpers that are busy with the outer step.
thread_local bool inCrew = false;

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

  Crew() : mostHelpers_(std::max(1, tbb::info::default_concurrency() - 1)), arenas_(mostHelpers_ + 1) {}

  // False when another thread's step is running: the crew serves one caller at a time.
  bool run(int count, int helpers, const std::function<void(int)>& body) {
    if (busy_.test_and_set(std::memory_order_acquire)) return false;
    const uint32_t step = ++steps_;
    body_.store(&body, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    claims_.store(pack({step, static_cast<uint16_t>(count), 0}), std::memory_order_release);
    callHelpers(helpers);
    inCrew = true;
    takePieces(step, body);
    inCrew = false;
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

  void callHelpers(int wanted) {
    wanted = std::min(wanted, mostHelpers_);
    int alive = alive_.load(std::memory_order_relaxed);
    while (alive < wanted) {
      if (!alive_.compare_exchange_weak(alive, alive + 1, std::memory_order_relaxed)) continue;
      arenaFor(wanted).enqueue([this] { help(); });
      ++alive;
    }
  }

  // A task enqueued in an arena wakes as many of oneTBB's workers as the arena has room
  // for, and those that find no task only go back to sleep: an arena as wide as the
  // machine woke every worker each time the crew came back (every few milliseconds while
  // a window program stitches). So each helper count has an arena just that wide. Only
  // the caller that holds the crew gets here.
  tbb::task_arena& arenaFor(int helpers) {
    std::unique_ptr<tbb::task_arena>& arena = arenas_[static_cast<size_t>(helpers)];
    if (!arena) arena = std::make_unique<tbb::task_arena>(helpers, 0);
    return *arena;
  }

  // A body read after its step's number belongs to that step or to a later one; a later
  // one is only published once every piece of this step was claimed, and then the claim
  // fails, so a piece never runs with another step's body.
  void help() {
    inCrew = true;
    uint32_t served = 0;  // no step has that number: the current one is tried at once
    Clock::time_point idleSince = Clock::now();
    for (unsigned spins = 1;; ++spins) {
      const uint32_t step = unpack(claims_.load(std::memory_order_acquire)).step;
      if (step != served) {
        takePieces(step, *body_.load(std::memory_order_relaxed));
        served = step;
        idleSince = Clock::now();
        continue;
      }
      _mm_pause();
      if (spins % 256 == 0 && Clock::now() - idleSince > std::chrono::microseconds(kCrewLingerMicros)) break;
    }
    alive_.fetch_sub(1, std::memory_order_relaxed);
    inCrew = false;
  }

  const int mostHelpers_;  // the library's workers
  std::vector<std::unique_ptr<tbb::task_arena>> arenas_;
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  uint32_t steps_ = 0;  // the caller's count of published steps (the first is 1)
  std::atomic<const std::function<void(int)>*> body_{nullptr};
  alignas(64) std::atomic<uint64_t> claims_{0};
  alignas(64) std::atomic<int> done_{0};
  alignas(64) std::atomic<int> alive_{0};
};

// Never destroyed: helpers may still be lingering while the process ends.
Crew& crew() {
  static Crew* shared = new Crew;
  return *shared;
}

}  // namespace

void crewFor(int count, int threads, const std::function<void(int)>& body) {
  const int helpers = std::min(threads, count) - 1;
  if (helpers < 1 || inCrew || count > Crew::kMostPieces || !crew().run(count, helpers, body))
    for (int k = 0; k < count; ++k) body(k);
}

}  // namespace lv
