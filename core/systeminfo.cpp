/*
 * Gathers version, system, processor, memory and display facts and writes them to the trace. The
 * system and processor-count lines are built as %NAME% templates, resolved from the environment
 * first and from system calls second. Facts that cannot be found give a zero, an empty text or no
 * line.
 */
#include "core/systeminfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "core/hostservices.h"
#include "core/trace.h"
#include "platform/profile.h"

namespace {
// An unknown name gets its percent signs back, as does OS or NTVERSION when uname fails.
std::string fallbackValue(const std::string& name) {
  utsname info{};
  if (name == "OS" && uname(&info) == 0) return info.sysname;
  if (name == "NTVERSION" && uname(&info) == 0) return info.release;
  if (name == "NUMBER_OF_PROCESSORS") return std::to_string(sysconf(_SC_NPROCESSORS_ONLN));
  return "%" + name + "%";
}

// Takes the text after the colon of the first "model name" line, without leading blanks. An
// unreadable file or no such line gives an empty string, and the caller then leaves out its line.
std::string processorName() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "";
}

long megabytes(int pages) {
  long count = sysconf(pages);
  long size = sysconf(_SC_PAGESIZE);
  // The product is formed in 64 bits and shifted to mebibytes: 2000000 pages of 4096 bytes give
  // 7812. sysconf reports an unknown value as -1, which ends as 0.
  return count > 0 && size > 0 ? static_cast<long>((static_cast<long long>(count) * size) >> 20) : 0;
}
}  // namespace

std::string expandEnvironment(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('%', i);
    // A percent sign without a partner is ordinary text: in "%OS%b%" the name is replaced and "b%"
    // is copied as it stands.
    size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    out += text.substr(i, open - i);
    std::string name = text.substr(open + 1, close - open - 1);
    const char* value = std::getenv(name.c_str());
    // A variable that is set wins even when empty. The inserted value is not scanned again, so
    // percent signs in it stay.
    out += value ? std::string(value) : fallbackValue(name);
    i = close + 1;
  }
  return out;
}

void logSystemInfo() {
  std::string version = lv::appProfile().getProfileString("Settings", "Version");
  traceLog("Version    : %s\n", version.c_str());
  traceLog("Windows    : %s\n", expandEnvironment("%OS% %NTVERSION%").c_str());
  traceLog("Precessors : %s\n", expandEnvironment("%NUMBER_OF_PROCESSORS%").c_str());
  std::string processor = processorName();
  if (!processor.empty()) traceLog("Processor  : %s\n", processor.c_str());
  traceLog("Memory     : total=%ldM free=%ldM\n", megabytes(_SC_PHYS_PAGES), megabytes(_SC_AVPHYS_PAGES));
  std::string display;
  int width = 0, height = 0;
  if (lv::hostServices().displayInfo(display, width, height))
    traceLog("Display    : %s (%d*%d)\n", display.c_str(), width, height);
}
