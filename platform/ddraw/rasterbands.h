#pragma once
// Drawing one call on several cores: the rows of the target are cut into bands, each band
// is drawn by one thread with every primitive of the call, and all of them are joined
// before the call returns, so no code outside the call ever sees another thread. A pixel
// lies in one band only and gets the same primitives in the same order as on one thread,
// so the pixels are the same bytes whatever the number of threads.
#include <cstdint>
#include <functional>

namespace lv::dd {

// How many threads draw a call: the cores the process may run on (its CPU affinity, as
// taskset sets it, read again at every call, capped by its control group's CPU quota),
// or the count setRasterThreads forced.
int rasterThreadCount();
// Forces the number of threads for every call, however small (tests); 0 follows the
// process's affinity and the size of the work again.
void setRasterThreads(int count);
// How many of those threads are worth waking for about that many pixels of work: starting
// and joining threads costs as much as drawing some thousand pixels, so a small call stays
// on the calling thread.
int rasterThreadsFor(int64_t pixels);

// Runs body(top, bottom) over bands of rows that together cover [top, bottom), on that
// many threads. With one thread, or rows too few to share, it is one call body(top,
// bottom) on the calling thread. body must not throw.
void forEachRowBand(int top, int bottom, int threads, const std::function<void(int, int)>& body);

}  // namespace lv::dd
