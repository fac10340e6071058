// Bands of rows on several threads: they cover the rows once each, run on more than the
// calling thread and are all done when the call returns; the thread count follows the
// process's CPU affinity and the size of the work.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ddraw/rasterbands.h"

namespace {

using lv::dd::forEachRowBand;
using lv::dd::rasterThreadCount;
using lv::dd::rasterThreadsFor;
using lv::dd::setRasterThreads;

struct Bands {
  std::vector<std::pair<int, int>> rows;
  std::set<std::thread::id> threads;
};

// The bands body was given, in row order, and the threads it ran on.
Bands runBands(int top, int bottom, int threads) {
  Bands b;
  std::mutex lock;
  forEachRowBand(top, bottom, threads, [&](int first, int last) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));  // time for the others to take bands
    std::lock_guard<std::mutex> hold(lock);
    b.rows.emplace_back(first, last);
    b.threads.insert(std::this_thread::get_id());
  });
  std::sort(b.rows.begin(), b.rows.end());
  return b;
}

TEST(RasterBands, CoverEveryRowOnceAndAreJoinedOnReturn) {
  struct Case {
    int top, bottom, threads;
    bool shared;  // drawn on more than one thread
  };
  for (const Case& c : {Case{0, 1080, 4, true}, Case{37, 611, 3, true}, Case{0, 120, 8, true}, Case{5, 12, 4, false},
                        Case{0, 1080, 1, false}}) {
    const Bands b = runBands(c.top, c.bottom, c.threads);
    ASSERT_FALSE(b.rows.empty());
    EXPECT_EQ(b.rows.front().first, c.top);
    EXPECT_EQ(b.rows.back().second, c.bottom);
    for (size_t i = 0; i < b.rows.size(); ++i) {
      EXPECT_LT(b.rows[i].first, b.rows[i].second);
      if (i > 0) {
        EXPECT_EQ(b.rows[i].first, b.rows[i - 1].second) << "bands " << i - 1 << " and " << i;
      }
    }
    if (c.shared) {
      EXPECT_GT(b.threads.size(), 1u) << c.top << "-" << c.bottom;
    } else {
      EXPECT_EQ(b.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
  }
  EXPECT_TRUE(runBands(10, 10, 4).rows.empty());
}

TEST(RasterBands, ThreadsFollowTheAffinityAndTheWork) {
  setRasterThreads(0);
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(rasterThreadCount(), CPU_COUNT(&all));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(rasterThreadCount(), 1);
  EXPECT_EQ(rasterThreadsFor(1920 * 1080), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
  EXPECT_EQ(rasterThreadsFor(100), 1) << "a small call stays on the calling thread";
  EXPECT_EQ(rasterThreadsFor(int64_t{1} << 40), CPU_COUNT(&all));
  setRasterThreads(5);
  EXPECT_EQ(rasterThreadCount(), 5);
  EXPECT_EQ(rasterThreadsFor(100), 5);
  setRasterThreads(0);
}

}  // namespace
