// The crew runs every piece of every step exactly once, the caller sees what the pieces
// wrote, and steps in a row, nested steps and steps of two callers at once stay apart.
#include "platform/parallel/spincrew.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <tbb/info.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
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

// From here on this process can make no thread: every clone fails as it does when the
// system has none to give. (Root is not bound by the process limit, so a filter stands in.)
bool refuseNewThreads() {
#if defined(__x86_64__)
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
  return false;
#endif
}

// When the system gives no thread, the crew's caller runs every piece, and goes on doing
// so step after step. The module's crew is new in the child, so it has to ask for its
// helpers there.
TEST(SpinCrew, WithoutThreadsTheCallerRunsEveryPiece) {
  constexpr unsigned kChildSeconds = 30;
#if !defined(__x86_64__)
  GTEST_SKIP() << "the thread refusal is written for x86-64";
#endif
  const std::string path = lvtest::testsFolder() + "crew_module.so";
  // First, that the refusal is real: a thread cannot be started under it.
  const pid_t probe = fork();
  ASSERT_GE(probe, 0);
  if (probe == 0) {
    alarm(kChildSeconds);
    if (!refuseNewThreads()) _exit(2);
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      _exit(0);
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(probe, &status, 0), probe);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this system lets no process filter its own system calls";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "a thread was started under the filter";

  const pid_t runner = fork();
  ASSERT_GE(runner, 0);
  if (runner == 0) {
    // The child never returns into the test program: whatever happens, it exits here,
    // and a crew that keeps asking for threads ends it by the alarm rather than hanging.
    alarm(kChildSeconds);
    try {
      if (!refuseNewThreads()) _exit(2);
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) _exit(3);
      auto run = reinterpret_cast<int (*)(int)>(dlsym(module, "crewModuleRunSteps"));
      if (!run) _exit(4);
      if (run(20) != 80) _exit(5);
      if (run(20) != 80) _exit(6);  // the crew is still usable after the refusal
      _exit(0);
    } catch (...) {
      _exit(7);  // the refusal escaped the crew
    }
  }
  ASSERT_EQ(waitpid(runner, &status, 0), runner);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0)
                                 << " (" << SIGALRM << ": it did not finish within " << kChildSeconds << " s)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "7: the refusal escaped the crew; 5, 6: pieces were lost";
}

}  // namespace
