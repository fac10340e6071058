// Decoding an image set into the scene table, as loading a set does: twelve JPEG files of
// 1600 x 1200 read into the materials' textures, on one thread (argument 1) and on every
// processor the process may use (argument 0), one file per thread.
// bench-libs: lv_scene
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/benchjpeg.h"
#include "platform/parallel/workers.h"
#include "scene/dsktbl.h"
#include "scene/materialtextures.h"
#include "scene/scenepaths.h"

namespace {

constexpr int kFiles = 12, kWidth = 1600, kHeight = 1200;

// The set, written once per scratch folder: smooth gradients with some texture, so that
// the files decode at about the rate of photographs.
const std::vector<std::string>& setFiles() {
  static std::vector<std::string> files = [] {
    const char* base = std::getenv("LV_TEST_TMP");
    const std::string folder = std::string(base && *base ? base : "/tmp") + "/texture_bench_set/";
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3);
    for (int f = 0; f < kFiles; ++f) {
      const std::string name = folder + "IMG_" + std::to_string(f) + ".jpg";
      names.push_back(name);
      if (std::filesystem::exists(name)) continue;
      for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i / 3 % kWidth) / 7 + (i / 3 / kWidth) / 5 + f * 11 + (i * 2654435761u >> 28));
      saveBenchJpeg(name, kWidth, kHeight, pixels);
    }
    return names;
  }();
  return files;
}

void BM_DecodeSet(benchmark::State& state) {
  lv::setWorkerThreadsForTest(static_cast<int>(state.range(0)));
  state.counters["threads"] = lv::workerThreads();
  const std::vector<std::string>& files = setFiles();
  std::vector<std::string> maps(files.begin(), files.end());
  maps.emplace_back();
  for (auto _ : state) {
    state.PauseTiming();
    CDskTbl table;
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    table.SetSlotIndex(kSlotMaterials, table.Add(uint32_t(maps.size()), sizeof(CMtl), kDskMaterial));
    CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
    for (size_t i = 0; i < maps.size(); ++i) {
      m[i].Reset();
      m[i].SetName("M" + std::to_string(i));
      m[i].SetFlags(m[i].flags() | kMtlMap);
    }
    state.ResumeTiming();
    if (LoadMaterialTextures(table, maps, -1, -1) != kFiles) state.SkipWithError("a file did not load");
  }
  lv::setWorkerThreadsForTest(0);
}
BENCHMARK(BM_DecodeSet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
