// The batch job on one to six small random images, as "Lumivex -o out.jpg set" runs it:
// the first byte gives the image count, the second the set options (rotation, reverse,
// fisheye), then each image takes a width and height byte (1 to 48 pixels) and its
// pixels from what follows. The job must end: one that has not sent ":MAIN.EXIT" within
// its cycles or its time is a hang, and stops the harness.
#include <sys/stat.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/panobus.h"

namespace {

double seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

constexpr int kMaxCycles = 40000;
constexpr double kMaxSeconds = 20.0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int count = 1 + data[0] % 6;
  const uint8_t options = data[1];
  size_t at = 2;
  lvfuzz::PanoBus pano;
  const std::string folder = lvfuzz::workFolder() + "batch/";
  mkdir(folder.c_str(), 0700);
  for (int i = 1; i <= 6; ++i) std::remove((folder + "img" + std::to_string(i) + ".jpg").c_str());
  std::remove((folder + "out.jpg").c_str());
  for (int i = 1; i <= count; ++i) {
    const int width = 1 + (at < size ? data[at] : 16) % 48;
    const int height = 1 + (at + 1 < size ? data[at + 1] : 12) % 48;
    at += 2;
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    const size_t take = at < size ? std::min(bytes, size - at) : 0;
    lvfuzz::writeImage(folder + "img" + std::to_string(i) + ".jpg", width, height, data + std::min(at, size), take);
    at += take;
  }
  pano.bus.writePath(":MAIN.FILE.OUTPUT");
  pano.bus.writeString((folder + "out.jpg").c_str());
  pano.bus.writePath(":MAIN.FILE.ROTATE");
  pano.bus.writeInt(90 * (options & 3));
  pano.bus.writePath(":MAIN.FILE.REVERSE");
  pano.bus.writeInt((options >> 2) & 1);
  pano.bus.writePath(":MAIN.FILE.FISHEYE");
  pano.bus.writeInt((options >> 3) & 1);
  pano.bus.writePath(":MAIN.FILE.LOAD");
  pano.bus.writeString((folder + (count == 1 ? "img1.jpg" : "img1#" + std::to_string(count) + ".jpg")).c_str());
  pano.deliver();
  const double start = seconds();
  for (int cycle = 0; cycle < kMaxCycles && !pano.exited(); cycle += 100) {
    pano.run(100);
    if (seconds() - start > kMaxSeconds) break;
  }
  if (!pano.exited()) {
    std::fprintf(stderr, "the batch job on %d images did not end\n", count);
    std::abort();
  }
  return 0;
}
