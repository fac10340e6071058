// The crew runs every piece of every step exactly once, the caller sees what the pieces
// wrote, and steps in a row, nested steps and steps of two callers at once stay apart.
#include "platform/parallel/spincrew.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <tbb/info.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <string>
#include <vector>

#include "platform/tests/testutil.h"

namespace {

// Many short steps of varying sizes, one after another, as a search makes them: each
// piece runs once, on some thread, and its result is there when the step returns.
TEST(SpinCrew, EveryPieceOfEveryStepRunsOnceAndIsSeenByTheCaller) {
  for (int step = 0; step < 3000; ++step) {
    const int count = 1 + step % 9;
    std::vector<int> runs(static_cast<size_t>(count), 0);
    std::vector<long> values(static_cast<size_t>(count), 0);
    lv::crewFor(count, 4, [&](int k) {
      ++runs[static_cast<size_t>(k)];
      long v = 0;
      for (int i = 0; i <= k * 100 + step % 50; ++i) v += i;  // uneven pieces
      values[static_cast<size_t>(k)] = v;
    });
    for (int k = 0; k < count; ++k) {
      const long n = k * 100 + step % 50;
      ASSERT_EQ(runs[static_cast<size_t>(k)], 1) << "step " << step << " piece " << k;
      ASSERT_EQ(values[static_cast<size_t>(k)], n * (n + 1) / 2) << "step " << step << " piece " << k;
    }
  }
}

// The helpers do come and take pieces (they are the point of the crew). On a busy
// machine they may take a while to be given a processor: steps go on until one of them
// took a piece.
TEST(SpinCrew, HelpersTakePieces) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no helper can run beside the caller";
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (elsewhere.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    lv::crewFor(4, 4, [&](int) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
      while (std::chrono::steady_clock::now() < end) {
      }
      if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
    });
  }
  EXPECT_GT(elsewhere.load(), 0);
}

// After a pause longer than the helpers wait, they are gone; the next step still runs
// whole (the caller alone until they are back).
TEST(SpinCrew, AStepAfterTheHelpersLeftRunsWhole) {
  for (int round = 0; round < 5; ++round) {
    std::atomic<int> done{0};
    lv::crewFor(6, 4, [&](int) { done.fetch_add(1); });
    EXPECT_EQ(done.load(), 6);
    std::this_thread::sleep_for(std::chrono::microseconds(3 * lv::kCrewLingerMicros));
  }
}

// The times the process's threads other than this one went to sleep of their own accord.
long othersSlept() {
  const long self = syscall(SYS_gettid);
  long slept = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.' || std::atol(task->d_name) == self) continue;
    std::ifstream status(std::string("/proc/self/task/") + task->d_name + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) slept += std::atol(line.c_str() + 24);
  }
  closedir(tasks);
  return slept;
}

// Each time the crew comes back after a pause (as a window program's stitching does every
// few milliseconds) it wakes its few helpers, not every worker of the machine: a woken
// worker that finds nothing to do only goes back to sleep.
TEST(SpinCrew, ComingBackWakesOnlyTheHelpers) {
  constexpr int kThreads = 4, kReturns = 60;
  const int workers = tbb::info::default_concurrency() - 1;
  if (workers < 2 * kThreads + 2) GTEST_SKIP() << "too few workers to tell the helpers from the rest";
  const auto step = [] {
    lv::crewFor(kThreads, kThreads, [](int) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
      while (std::chrono::steady_clock::now() < end) {
      }
    });
  };
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
  step();  // the workers are started
  pause();
  const long before = othersSlept();
  ASSERT_GE(before, 0);
  for (int k = 0; k < kReturns; ++k) {
    step();
    pause();
  }
  const double perReturn = static_cast<double>(othersSlept() - before) / kReturns;
  // Each helper sleeps once after it leaves; a few more for threads woken by other causes.
  EXPECT_LT(perReturn, 2 * kThreads) << "threads woken each time the crew came back, of " << workers << " workers";
}

TEST(SpinCrew, OneThreadOrOnePieceRunsOnTheCallerInOrder) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int> order;
  lv::crewFor(5, 1, [&](int k) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    order.push_back(k);
  });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  bool ran = false;
  lv::crewFor(1, 8, [&](int k) { ran = k == 0 && std::this_thread::get_id() == caller; });
  EXPECT_TRUE(ran);
  lv::crewFor(0, 8, [&](int) { FAIL() << "a step of no pieces ran one"; });
}

// A step started from inside a piece runs where it was started, whole and in order.
TEST(SpinCrew, AStepInsideAPieceRunsOnItsThread) {
  std::vector<std::vector<int>> inner(4);
  lv::crewFor(4, 4, [&](int k) {
    const std::thread::id here = std::this_thread::get_id();
    lv::crewFor(3, 4, [&](int j) {
      EXPECT_EQ(std::this_thread::get_id(), here);
      inner[static_cast<size_t>(k)].push_back(j);
    });
  });
  for (const auto& order : inner) EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// Two callers at once: one gets the crew, the other runs its own step; neither loses or
// repeats a piece.
TEST(SpinCrew, TwoCallersAtOnceEachRunTheirOwnPieces) {
  constexpr int kSteps = 2000, kPieces = 5;
  auto caller = [](std::vector<int>& counts) {
    for (int step = 0; step < kSteps; ++step) {
      std::vector<std::atomic<int>> runs(kPieces);
      lv::crewFor(kPieces, 4, [&](int k) { runs[static_cast<size_t>(k)].fetch_add(1); });
      for (auto& r : runs) counts.push_back(r.load());
    }
  };
  std::vector<int> a, b;
  std::thread first(caller, std::ref(a)), second(caller, std::ref(b));
  first.join();
  second.join();
  for (int c : a) {
    ASSERT_EQ(c, 1);
  }
  for (int c : b) {
    ASSERT_EQ(c, 1);
  }
  EXPECT_EQ(a.size(), static_cast<size_t>(kSteps * kPieces));
  EXPECT_EQ(b.size(), static_cast<size_t>(kSteps * kPieces));
}

// A module that used the crew can be unloaded at once: its helpers, which would still be
// waiting for the next step in the module's code, leave with it.
TEST(SpinCrew, AModuleUnloadedRightAfterItsStepsLeavesNoHelperInIt) {
  const std::string path = lvtest::testsFolder() + "crew_module.so";
  for (int round = 0; round < 200; ++round) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto run = reinterpret_cast<int (*)(int)>(dlsym(module, "crewModuleRunSteps"));
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run(20), 80);
    ASSERT_EQ(dlclose(module), 0);
    // Really gone, so the round tests what it claims to.
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
  }
}

}  // namespace
