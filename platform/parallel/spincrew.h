#pragma once
#include <functional>

// A fork and join for long runs of steps of a few microseconds each (the seam scores of a
// search: batches of up to four scores of ~20 us, ~1500 scores in a row, a few
// microseconds of other work between them).
//
// oneTBB's loop puts its workers to sleep after about 0.1-0.2 ms without work, and waking
// them costs more than such a step: measured on 15 processors, four pieces of 20 us after
// a pause of 0.2 ms or more took as long as one thread doing all four. The crew's helpers
// instead wait for the next step by spinning, and sleep only after a short linger without
// steps, so a run of steps pays for the wake-up once. The helpers are threads of the crew's
// own (a few: one fewer than the threads a step asks for), ended and joined with the
// deliverable that holds the crew, so that a module can be unloaded right after a step.
// The calling thread always takes part and takes every piece no helper has claimed, so a
// helper that is not awake yet (or that the machine's other work keeps from running)
// delays nothing.
namespace lv {

// Runs body(0) .. body(count - 1), each once, on up to `threads` threads (the calling
// thread among them), and returns when all have run. The bodies must not depend on each
// other. With one thread or one piece, or when called from inside a body, everything runs
// on the calling thread, in order.
void crewFor(int count, int threads, const std::function<void(int)>& body);

// How long the helpers spin for the next step before they sleep, in microseconds.
constexpr int kCrewLingerMicros = 300;

}  // namespace lv
