// bench-libs: lv_bus
// Bus throughput: messages with 20-byte payloads delivered to 8 streams, each of which
// reads component 0 of the path and acts on its own name only (as every stream does).
#include <benchmark/benchmark.h>

#include <cstring>

#include "bus.h"

namespace {

class NameFilter : public QXRClient {
 public:
  int init(char* name, int) override {
    name_ = name;
    return 0;
  }
  int handleMessage() override {
    if (std::strcmp(bus->currentPath->getComponent(0, 1), name_) == 0) {
      uint8_t payload[20];
      bus->readBytes(payload, 20);
      hits += payload[0];
    }
    return 0;
  }
  long hits = 0;

 private:
  const char* name_ = "";
};

void BM_DeliverTwentyBytePayloads(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  QXRManager bus;
  const char* names[8] = {"FILE", "ImpQXR", "MAIN", "TREE", "RENDER", "DATA", "CONTROL", "TRACK"};
  for (const char* name : names) bus.addStream(name, new NameFilter(), "");
  uint8_t payload[20] = {1};
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      bus.writePath(":DATA.NODE.POS");
      bus.writeBytes(payload, 20);
    }
    benchmark::DoNotOptimize(bus.handleMessage());
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_DeliverTwentyBytePayloads)->Arg(1000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
