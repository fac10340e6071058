// The worker count: the affinity mask, and the CPU quota of the process's control group
// (a container limited to two processors on a 64-core host must not start 64 threads).
#include "platform/parallel/workers.h"

#include "platform/parallel/forkjoinmarks.h"

#include <sched.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace lv {
namespace {

std::atomic<int> forced{0};

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The smallest limit of the process's cgroup v2 group and the groups above it.
int cgroupV2Processors(const std::string& group) {
  int limit = 0;
  std::string path = group;
  while (true) {
    const int here = quotaProcessors(readText("/sys/fs/cgroup" + path + "/cpu.max").c_str());
    if (here > 0) limit = limit > 0 ? std::min(limit, here) : here;
    if (path.empty() || path == "/") break;
    const size_t cut = path.find_last_of('/');
    path = cut == std::string::npos ? std::string() : path.substr(0, cut);
  }
  return limit;
}

// cgroup v1: the quota of the process's group in the "cpu" hierarchy.
int cgroupV1Processors(const std::string& group) {
  const std::string base = "/sys/fs/cgroup/cpu" + (group == "/" ? std::string() : group);
  const std::string quota = readText(base + "/cpu.cfs_quota_us");
  const std::string period = readText(base + "/cpu.cfs_period_us");
  if (quota.empty() || period.empty()) return 0;
  return quotaProcessors(std::atoll(quota.c_str()), std::atoll(period.c_str()));
}

int smaller(int a, int b) { return a > 0 && b > 0 ? std::min(a, b) : std::max(a, b); }

// Both hierarchies count where a machine mounts both: the smaller limit holds.
int quotaLimit() {
  std::istringstream lines(readText("/proc/self/cgroup"));
  std::string line;
  int limit = 0;
  while (std::getline(lines, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    const std::string group = line.substr(second + 1);
    if (line.rfind("0::", 0) == 0)
      limit = smaller(limit, cgroupV2Processors(group));
    else if (controllers.find(",cpu,") != std::string::npos)
      limit = smaller(limit, cgroupV1Processors(group));
  }
  return limit;
}

}  // namespace

int affinityProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

int quotaProcessors(long long quotaMicros, long long periodMicros) {
  if (quotaMicros <= 0 || periodMicros <= 0) return 0;
  return static_cast<int>(std::max(1LL, (quotaMicros + periodMicros - 1) / periodMicros));
}

int quotaProcessors(const char* cpuMax) {
  long long quota = 0, period = 0;
  if (!cpuMax || std::sscanf(cpuMax, "%lld %lld", &quota, &period) != 2) return 0;
  return quotaProcessors(quota, period);
}

int currentProcessors() {
  static const int quota = quotaLimit();
  const int processors = affinityProcessors();
  return quota > 0 ? std::max(1, std::min(processors, quota)) : processors;
}

int workerThreads() {
  if (const int n = forced.load(std::memory_order_relaxed); n > 0) return n;
  // The mask and the quota are read once: a step must not change its split between
  // two calls.
  static const int workers = currentProcessors();
  return workers;
}

void setWorkerThreadsForTest(int n) { forced.store(std::max(0, n), std::memory_order_relaxed); }

}  // namespace lv

namespace lv {
namespace {

// One arena for each thread count asked for (the calling thread and up to threads - 1 of
// the library's workers), kept for the life of the process. oneTBB's workers steal the
// pieces the calling thread has not started, so a worker that the machine's other work
// keeps from running delays nothing (a fork and join of a fixed team would wait for it at
// every join).
tbb::task_arena& arenaOf(int threads) {
  static std::mutex guard;
  static std::map<int, std::unique_ptr<tbb::task_arena>> arenas;
  std::lock_guard<std::mutex> lock(guard);
  std::unique_ptr<tbb::task_arena>& arena = arenas[threads];
  if (!arena) arena = std::make_unique<tbb::task_arena>(threads, 1);
  return *arena;
}

}  // namespace

void parallelFor(int count, const std::function<void(int)>& body) { parallelFor(count, workerThreads(), body); }

void parallelFor(int count, int threads, const std::function<void(int)>& body) {
  if (std::min(threads, count) <= 1) {
    for (int k = 0; k < count; ++k) body(k);
    return;
  }
  // The loop's range is split and handed out inside the library; a piece reads only the
  // index it is given.
  const auto piece = [&](int k) {
    forkjoin::pieceStarts();
    body(k);
    forkjoin::pieceEnds();
  };
  forkjoin::forked();
  arenaOf(threads).execute([&] { tbb::parallel_for(0, count, piece, tbb::simple_partitioner()); });
  forkjoin::joined();
}

}  // namespace lv
