#include "platform/ddraw/rasterbands.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>

#include "platform/parallel/workers.h"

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

// The thread library keeps its idle worker threads waiting inside its own code between
// calls. The engine module that loaded it may be unloaded (an engine switch), which would
// unload the library under those threads: it is kept loaded for the life of the process.
void keepThreadLibraryLoaded() {
  static void* const kept = dlopen("libtbb.so.12", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  (void)kept;
}

}  // namespace

int rasterThreadCount() {
  const int forced = forcedThreads.load(std::memory_order_relaxed);
  return forced > 0 ? forced : lv::currentProcessors();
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
  lv::parallelFor(bands, threads, [&](int band) {
    const int first = top + static_cast<int>(static_cast<int64_t>(rows) * band / bands);
    const int last = top + static_cast<int>(static_cast<int64_t>(rows) * (band + 1) / bands);
    body(first, last);
  });
}

}  // namespace lv::dd
