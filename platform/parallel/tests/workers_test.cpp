// The worker count: the affinity mask bounds it, and a control group's quota caps it.
#include "platform/parallel/workers.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Workers, QuotaTextsInWholeProcessorsRoundedUp) {
  struct Case {
    const char* text;
    int processors;
  } cases[] = {
      {"max 100000\n", 0},        // no limit
      {"200000 100000\n", 2},     // two processors
      {"150000 100000", 2},       // one and a half: a second thread still helps
      {"50000 100000", 1},        // half a processor: one thread
      {"", 0},                    // no such file
      {"garbage", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(lv::quotaProcessors(c.text), c.processors) << c.text;
  EXPECT_EQ(lv::quotaProcessors(-1, 100000), 0);  // v1: no quota
  EXPECT_EQ(lv::quotaProcessors(300000, 100000), 3);
}

TEST(Workers, NeverMoreThanTheAffinityMaskAllows) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int n = lv::workerThreads();
  EXPECT_GE(n, 1);
  EXPECT_LE(n, CPU_COUNT(&set));
}

// A taskset on the running process holds from the next call, within the quota's cap.
TEST(Workers, CurrentProcessorsFollowTheMaskAsItIsNow) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_LE(lv::currentProcessors(), CPU_COUNT(&before));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(lv::currentProcessors(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_GE(lv::currentProcessors(), 1);
}

TEST(Workers, TestsChooseTheCount) {
  lv::setWorkerThreadsForTest(3);
  EXPECT_EQ(lv::workerThreads(), 3);
  lv::setWorkerThreadsForTest(0);
  EXPECT_GE(lv::workerThreads(), 1);
}

}  // namespace

namespace {

TEST(ParallelFor, EveryPieceRunsOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 5, 12}) {
    lv::setWorkerThreadsForTest(threads);
    std::vector<std::atomic<int>> runs(97);
    lv::parallelFor(97, [&](int k) { runs[static_cast<size_t>(k)]++; });
    for (size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << threads << " threads, piece " << k;
  }
  lv::setWorkerThreadsForTest(0);
}

TEST(ParallelFor, OneWorkerRunsThePiecesInOrderOnTheCaller) {
  lv::setWorkerThreadsForTest(1);
  std::vector<int> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  lv::parallelFor(6, [&](int k) {
    order.push_back(k);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(elsewhere);
  lv::setWorkerThreadsForTest(0);
}

// A count chosen for one call (the rasteriser's, from the size of its work) holds
// whatever the worker count is; the affinity mask is read again at every call.
TEST(ParallelFor, ACallsOwnThreadCountHolds) {
  lv::setWorkerThreadsForTest(1);
  std::vector<std::atomic<int>> runs(40);
  lv::parallelFor(40, 4, [&](int k) { runs[static_cast<size_t>(k)]++; });
  for (size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << "piece " << k;
  lv::setWorkerThreadsForTest(8);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  bool elsewhere = false;
  lv::parallelFor(5, 1, [&](int k) {
    order.push_back(k);
    elsewhere |= std::this_thread::get_id() != caller;
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(elsewhere);
  lv::setWorkerThreadsForTest(0);
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(lv::affinityProcessors(), CPU_COUNT(&set));
}

}  // namespace
