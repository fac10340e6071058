#pragma once
#include <functional>

// How many threads the work inside one step may use. The work of a step (a batch of seam
// scores, the decoding of a set's images, the strips of a panorama) is spread over this
// many threads and joined before the step returns; everything else stays on the thread
// that runs the program.
namespace lv {

// The processors this process may run on (its CPU affinity mask, as taskset and cluster
// schedulers set it), capped by the CPU quota of its control group; at least 1.
int workerThreads();

// Tests: use n threads (0 returns to the machine's count).
void setWorkerThreadsForTest(int n);

// The processors of the process's CPU affinity mask as it is now (at least 1): read at
// every call, for work that must follow a taskset on the running program.
int affinityProcessors();

// The same mask read at this call, capped by the control group's CPU quota (read once):
// what a step may use when it must follow a taskset on the running program and still
// keep to a container's share.
int currentProcessors();

// Runs body(0) .. body(count - 1), each once, on up to workerThreads() threads (the
// calling thread among them), and returns when all have run. The bodies must not depend
// on each other; each is one task (meant for a handful to a few hundred pieces of work).
// With one worker, or one piece, everything runs on the calling thread, in order.
void parallelFor(int count, const std::function<void(int)>& body);
// The same on up to `threads` threads, a count the caller chose for this call.
void parallelFor(int count, int threads, const std::function<void(int)>& body);

// The quota of a control group in whole processors, rounded up: cgroup v2's "cpu.max"
// text ("max 100000" or "quota period"), or v1's quota and period in microseconds (a
// quota of -1 has no limit). 0 means no limit.
int quotaProcessors(const char* cpuMax);
int quotaProcessors(long long quotaMicros, long long periodMicros);

}  // namespace lv
