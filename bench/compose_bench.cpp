// Composition speed: a ring of 12 images of 1600 x 1200 composed into one panorama, at
// the sources' full resolution (bilinear sampling, about 1:1) and at the viewer's default
// size (box means of the shrunk sources), with the tone pass and without it. Reported as
// megapixels of output per second. Each runs on one thread (argument 1) and on every
// processor the process may use (argument 0): the strips are drawn in bands of rows.
// bench-libs: lv_panorama LumivexDlf
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filelib/image.h"
#include "panorama/compose.h"
#include "panorama/tests/compose_fixture.h"
#include "panorama/tone.h"
#include "platform/parallel/workers.h"

namespace {

RingFixture& ring() {
  static RingFixture fixture(BenchRing::images(), BenchRing::radius(), BenchRing::paint);
  return fixture;
}

// The thread count of the benchmark's argument (0: the machine's), back to the machine's
// when the benchmark ends.
struct Threads {
  explicit Threads(benchmark::State& state) {
    lv::setWorkerThreadsForTest(static_cast<int>(state.range(0)));
    state.counters["threads"] = lv::workerThreads();
  }
  ~Threads() { lv::setWorkerThreadsForTest(0); }
};

void compose(benchmark::State& state, bool fullSize, bool tone = true) {
  const Threads threads(state);
  RingFixture& r = ring();
  PanoSettings& s = panoSettings();
  s = PanoSettings();
  s.autoBlend = s.autoContrast = tone ? 1 : 0;
  if (fullSize) {
    s.savePanel = 0;
    s.outputHeight = 4000;  // capped by the band: the sources' own resolution
    s.imageScale = 100;
  }
  int64_t pixels = 0;
  for (auto _ : state) {
    ComposeResult result;
    if (composePanorama(r.main, result) != 0) {
      state.SkipWithError("composition failed");
      return;
    }
    pixels += static_cast<int64_t>(result.width) * result.height;
    state.counters["width"] = result.width;
    state.counters["height"] = result.height;
  }
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ComposeFullResolution(benchmark::State& state) { compose(state, true); }
void BM_ComposeViewerSize(benchmark::State& state) { compose(state, false); }
// The same without the tone pass: what the drawing alone costs.
void BM_ComposeFullResolutionWithoutTone(benchmark::State& state) { compose(state, true, false); }

// The tone pass alone (tables and both corrections) over a closed panorama of the full
// resolution's size, dark and bright stretches side by side; each run starts from a fresh
// copy of the same image.
void BM_TonePass(benchmark::State& state) {
  const Threads threads(state);
  constexpr int kPanoWidth = 14134, kPanoHeight = 1200;
  const size_t bytes = static_cast<size_t>(kPanoWidth) * kPanoHeight * 3;
  std::vector<uint8_t> source(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const size_t column = i / 3 % kPanoWidth;
    source[i] = static_cast<uint8_t>(128 + 110 * std::sin(column * 0.0007) + (i * 7919 % 23));
  }
  CImage image;
  image.bytesPerPixel = 3;
  image.width = kPanoWidth;
  image.height = kPanoHeight;
  image.AdoptBuffer(kOwnPixels, static_cast<uint8_t*>(std::malloc(bytes)));
  int64_t pixels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(image.pixels, source.data(), bytes);
    state.ResumeTiming();
    buildToneTables(1, 1, 0, 20);
    applyTone(image, 1, 1, 1);
    benchmark::DoNotOptimize(image.pixels[bytes / 2]);
    pixels += static_cast<int64_t>(kPanoWidth) * kPanoHeight;
  }
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TonePass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeFullResolution)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeViewerSize)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeFullResolutionWithoutTone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
