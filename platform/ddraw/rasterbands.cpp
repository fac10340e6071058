#include "platform/ddraw/rasterbands.h"

#include <dlfcn.h>
#include <sched.h>

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include "platform/parallel/forkjoinmarks.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

namespace lv::dd {

namespace {

std::atomic<int> forcedThreads{0};

// Pixels of work that pay for one more thread.
constexpr int64_t kPixelsPerThread = 16384;
// Fewer rows than this to a band cost more in per-primitive set-up than they save.
constexpr int kMinimumBandRows = 8;
// More bands than threads, taken in turn, so that a thread whose rows draw fast (sky, or a
// core that is shared) takes more of them.
constexpr int kBandsPerThread = 4;

int affinityCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// The thread library keeps its idle worker threads waiting inside its own code between
// calls. The engine module that loaded it may be unloaded (an engine switch), which would
// unload the library under those threads: it is kept loaded for the life of the process.
void keepThreadLibraryLoaded() {
  static void* const kept = dlopen("libtbb.so.12", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  (void)kept;
}

// One arena for each thread count asked for: the calling thread and up to count - 1 of
// the library's workers. Calls come from the GUI thread only.
tbb::task_arena& arenaFor(int threads) {
  static std::map<int, std::unique_ptr<tbb::task_arena>> arenas;
  std::unique_ptr<tbb::task_arena>& arena = arenas[threads];
  if (!arena) arena = std::make_unique<tbb::task_arena>(threads, 1);
  return *arena;
}

}  // namespace

int rasterThreadCount() {
  const int forced = forcedThreads.load(std::memory_order_relaxed);
  return forced > 0 ? forced : affinityCores();
}

void setRasterThreads(int count) { forcedThreads.store(std::max(0, count), std::memory_order_relaxed); }

int rasterThreadsFor(int64_t pixels) {
  if (const int forced = forcedThreads.load(std::memory_order_relaxed); forced > 0) return forced;
  const int64_t worth = std::max<int64_t>(1, pixels / kPixelsPerThread);
  return static_cast<int>(std::min<int64_t>(rasterThreadCount(), worth));
}

void forEachRowBand(int top, int bottom, int threads, const std::function<void(int, int)>& body) {
  const int rows = bottom - top;
  const int bands = std::min(threads * kBandsPerThread, rows / kMinimumBandRows);
  if (threads <= 1 || bands <= 1) {
    if (rows > 0) body(top, bottom);
    return;
  }
  keepThreadLibraryLoaded();
  // Bands are handed out one at a time, so a thread whose bands draw fast takes more.
  const auto band = [&](int k) {
    lv::forkjoin::pieceStarts();
    const int first = top + static_cast<int>(static_cast<int64_t>(rows) * k / bands);
    const int last = top + static_cast<int>(static_cast<int64_t>(rows) * (k + 1) / bands);
    body(first, last);
    lv::forkjoin::pieceEnds();
  };
  lv::forkjoin::forked();
  arenaFor(threads).execute([&] { tbb::parallel_for(0, bands, band, tbb::simple_partitioner()); });
  lv::forkjoin::joined();
}

}  // namespace lv::dd
