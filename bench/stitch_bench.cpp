// Auto stitching speed on a generated ring of four 1280 x 960 views: one search trial
// (tryImage with its seam score) against the bare seam score it contains, whose cost is
// 100 rows of 3 x band samples in two passes, and a whole search to its end on one
// thread and on every processor the process may use (argument 0), whose trials of a
// scan side are scored at once.
// bench-libs: lv_stitchring
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "panorama/tests/stitchring.h"
#include "platform/parallel/workers.h"

namespace {

// Generated once per build folder and kept: the views take seconds to render.
const std::string& ringFolder() {
  static std::string folder = [] {
    const char* base = std::getenv("LV_TEST_TMP");
    std::string path = std::string(base && *base ? base : "/tmp") + "/stitch_bench_ring";
    if (!std::filesystem::exists(path + "/truth.txt"))
      generateRing(path, {"--count", "4", "--width", "1280", "--height", "960", "--pan-jitter", "2"});
    return path;
  }();
  return folder;
}

// The ring laid out afresh, or null after reporting why the benchmark cannot run.
std::unique_ptr<RingFixture> openRing(benchmark::State& state) {
  auto ring = std::make_unique<RingFixture>(ringFolder());
  if (ring->ok()) return ring;
  state.SkipWithError("the ring could not be generated");
  return nullptr;
}

// Samples one seam score reads: 100 rows of 3 x band, twice.
double seamSamples() { return 100.0 * 3 * pano().band * 2; }

void BM_SearchTrial(benchmark::State& state) {
  auto ring = openRing(state);
  if (!ring) return;
  CQXRmain& main = qxrMain();
  stitchRun().current = 1;
  const float pan = panOf(main, 1), tilt = tiltOf(main, 1);
  int k = 0;
  for (auto _ : state) {
    // Candidates around the start, as the pan scan tries them.
    benchmark::DoNotOptimize(tryImage(main, pan + static_cast<float>(k % 5) * 0.3f, tilt));
    ++k;
  }
  state.counters["samples/s"] = benchmark::Counter(seamSamples() * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchTrial)->Unit(benchmark::kMicrosecond);

void BM_SeamScoreAlone(benchmark::State& state) {
  auto ring = openRing(state);
  if (!ring) return;
  CQXRmain& main = qxrMain();
  for (auto _ : state) benchmark::DoNotOptimize(pairScore(main, 0, 1));
  state.counters["samples/s"] = benchmark::Counter(seamSamples() * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeamScoreAlone)->Unit(benchmark::kMicrosecond);

void BM_WholeSearch(benchmark::State& state) {
  lv::setWorkerThreadsForTest(static_cast<int>(state.range(0)));
  state.counters["threads"] = lv::workerThreads();
  for (auto _ : state) {
    state.PauseTiming();
    auto ring = openRing(state);
    if (!ring) return;
    state.ResumeTiming();
    int cycles = ring->stitch();
    state.counters["cycles"] = cycles;
    state.PauseTiming();
    ring.reset();
    state.ResumeTiming();
  }
  lv::setWorkerThreadsForTest(0);
}
BENCHMARK(BM_WholeSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
