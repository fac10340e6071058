// Image library speed: loading a 12-megapixel JPEG through CVFile against
// libjpeg-turbo's own djpeg on the same file, box-average shrinking with Convert, and
// writing a panorama-sized JPEG: one optimized stream against the striped writer on one
// thread and on all of them.
// bench-libs: lv_filelib lv_parallel JPEG::JPEG
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/benchjpeg.h"
#include "filelib/image.h"
#include "filelib/jpegio.h"
#include "filelib/jpegstrips.h"
#include "filelib/tests/photolike.h"
#include "filelib/vfile.h"
#include "platform/parallel/workers.h"

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The output of a 12-picture ring.
constexpr int kPanoramaWidth = 12286;
constexpr int kPanoramaHeight = 900;

// The 12-megapixel test file, written once.
const std::string& testJpeg() {
  static const std::string path = [] {
    const char* base = std::getenv("LV_TEST_TMP");
    std::filesystem::path folder = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(folder);
    std::string file = (folder / "filelib_bench_12mp.jpg").string();
    std::vector<uint8_t> pixels = photoLikePixels(kWidth, kHeight);
    if (!saveBenchJpeg(file, kWidth, kHeight, pixels)) std::abort();
    return file;
  }();
  return path;
}

void LoadJpegThroughVFile(benchmark::State& state) {
  const std::string& path = testJpeg();
  for (auto _ : state) {
    CImage image;
    if (!image.Load(path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.pixels);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(LoadJpegThroughVFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: libjpeg-turbo's own decoder program on the same file.
void DjpegSameFile(benchmark::State& state) {
  const std::string& path = testJpeg();
  std::vector<std::string> words = {"djpeg", "-outfile", "/dev/null", path};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, "djpeg", nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("djpeg not found");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("djpeg failed");
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(DjpegSameFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void ConvertBoxShrink(benchmark::State& state) {
  std::vector<uint8_t> pixels = photoLikePixels(kWidth, kHeight);
  CImage source;
  source.width = kWidth;
  source.height = kHeight;
  source.bytesPerPixel = 3;
  source.pixels = pixels.data();
  for (auto _ : state) {
    CImage small;
    small.width = 1000;
    small.height = 750;
    small.bytesPerPixel = 3;
    if (!small.Convert(source, kConvertBoxAverage)) state.SkipWithError("convert failed");
    benchmark::DoNotOptimize(small.pixels);
  }
  // Megapixels per second of the source image.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(ConvertBoxShrink)->Unit(benchmark::kMillisecond);

// The single optimized stream through CVFile, as images below the striping rule are
// still written.
void EncodePanoramaSingleStream(benchmark::State& state) {
  std::vector<uint8_t> pixels = photoLikePixels(kPanoramaWidth, kPanoramaHeight);
  const JpegWriteSettings settings;
  int64_t bytes = 0;
  for (auto _ : state) {
    CVFile file;
    if (!file.Open(CVFile::modeWriter)) state.SkipWithError("no memory file");
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    useVFileDestination(&c, &file);
    setUpJpegCompressor(&c, kPanoramaWidth, kPanoramaHeight, settings, true);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = pixels.data() + static_cast<size_t>(c.next_scanline) * kPanoramaWidth * 3;
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    bytes = file.GetLength();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * kPanoramaWidth * kPanoramaHeight);
}
BENCHMARK(EncodePanoramaSingleStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The striped writer on state.range(0) threads (0: all the process may use).
void EncodePanoramaInStrips(benchmark::State& state) {
  std::vector<uint8_t> pixels = photoLikePixels(kPanoramaWidth, kPanoramaHeight);
  lv::setWorkerThreadsForTest(static_cast<int>(state.range(0)));
  const JpegWriteSettings settings;
  char message[JMSG_LENGTH_MAX];
  int64_t bytes = 0;
  for (auto _ : state) {
    CVFile file;
    if (!file.Open(CVFile::modeWriter) ||
        !writeJpegInStrips(pixels.data(), kPanoramaWidth, kPanoramaHeight, settings, &file, message))
      state.SkipWithError("write failed");
    bytes = file.GetLength();
  }
  lv::setWorkerThreadsForTest(0);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["threads"] = state.range(0) ? static_cast<double>(state.range(0)) : lv::workerThreads();
  state.SetItemsProcessed(state.iterations() * kPanoramaWidth * kPanoramaHeight);
}
BENCHMARK(EncodePanoramaInStrips)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
