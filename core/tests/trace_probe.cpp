// A small program for the trace tests: it runs the steps named by its arguments
// ("clock=1000", "level=2", "log=text", ...) so that each test gets a fresh process
// with its own program folder, profile and clock.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/trace.h"
#include "platform/clock.h"
#include "platform/dynlib.h"

namespace {
uint32_t g_now = 0;
uint32_t fakeClock() { return g_now; }

struct Module {
  lv::LibraryHandle library = nullptr;
  template <class F>
  F symbol(const char* name) {
    void* address = lv::getProcAddress(library, name);
    if (!address) {
      std::fprintf(stderr, "module has no %s\n", name);
      std::exit(3);
    }
    return reinterpret_cast<F>(address);
  }
};

uint32_t number(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10)); }
}  // namespace

int main(int argc, char** argv) {
  Module module;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    size_t eq = arg.find('=');
    std::string step = arg.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (step == "clock") {
      g_now = number(value);
      lv::setClockForTest(fakeClock);
    } else if (step == "level") {
      setTraceLevel(static_cast<int>(number(value)));
    } else if (step == "log") {
      traceLog("%s", value.c_str());
    } else if (step == "threads") {
      // Each of n threads logs two lines into its own capture; they are written in the
      // threads' order afterwards, whatever order the threads ran in.
      const int n = static_cast<int>(number(value));
      std::vector<std::string> kept(static_cast<size_t>(n));
      std::vector<std::thread> threads;
      for (int t = 0; t < n; ++t)
        threads.emplace_back([t, &kept] {
          TraceCapture capture;
          traceLog("thread %d ", t);
          traceLog("line\nthread %d again\n", t);
          kept[static_cast<size_t>(t)] = capture.take();
        });
      for (std::thread& thread : threads) thread.join();
      for (const std::string& lines : kept) traceReplay(lines);
    } else if (step == "fill") {
      traceLog("%s", std::string(number(value), 'x').c_str());
    } else if (step == "float") {
      // Read in the C locale whatever locale the probe set: only the writing is tested.
      double parsed = 0;
      std::from_chars(value.data(), value.data() + value.size(), parsed);
      traceLog("%.2f\n", parsed);
    } else if (step == "locale") {
      if (!std::setlocale(LC_ALL, value.c_str())) std::printf("no locale\n");
    } else if (step == "printlevel") {
      std::printf("%d\n", traceLevel());
    } else if (step == "load") {
      module.library = lv::loadLibrary(value);
      if (!module.library) {
        std::fprintf(stderr, "%s\n", lv::lastLibraryError().c_str());
        return 2;
      }
    } else if (step == "mclock") {
      module.symbol<void (*)(uint32_t)>("traceModuleSetClock")(number(value));
    } else if (step == "mlevel") {
      module.symbol<void (*)(int)>("traceModuleSetLevel")(static_cast<int>(number(value)));
    } else if (step == "mlog") {
      module.symbol<void (*)(const char*)>("traceModuleLog")(value.c_str());
    } else if (step == "mprintlevel") {
      std::printf("%d\n", module.symbol<int (*)()>("traceModuleLevel")());
    } else {
      std::fprintf(stderr, "unknown step %s\n", arg.c_str());
      return 1;
    }
  }
  return 0;
}
