#include "core/trace.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/fileio.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

constexpr size_t kLineSize = 1024;
constexpr size_t kPrefixNameMax = 255;
constexpr char kCutMark[] = "...\n";  // with its terminator: the buffer's last five bytes

struct TraceState {
  int32_t level = 0;
  bool profileConsulted = false;
  bool fileReady = false;  // path chosen, base time known, this copy's header written
  uint32_t baseTime = 0;
  std::string path;
  std::string prefix;
};

TraceState& state() {
  static TraceState s;
  return s;
}

bool appendText(const std::string& path, const char* text, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = lv::writeAll(fd, text, size);
  return close(fd) == 0 && ok;
}

// Text in the trace file is formatted in the C locale whatever the user's locale is.
int formatInCLocale(char* out, size_t size, const char* format, va_list args) {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
  int n = std::vsnprintf(out, size, format, args);
  if (cLocale) uselocale(previous);
  return n;
}

// Opens path for appending, creating it with "time %d" when it is new, and reads the
// base time back from an existing file's first line. False when it cannot be opened.
bool openTraceFile(const std::string& path, uint32_t& baseTime) {
  int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  char first[64] = {};
  ssize_t n = pread(fd, first, sizeof first - 1, 0);
  bool ok = true;
  if (n > 0) {
    int stored = 0;
    baseTime = std::sscanf(first, "time %d", &stored) == 1 ? static_cast<uint32_t>(stored) : 0;
  } else {
    baseTime = lv::timeGetTime();
    char line[32];
    int len = std::snprintf(line, sizeof line, "time %d", static_cast<int>(baseTime));
    ok = lv::writeAll(fd, line, static_cast<size_t>(len));
  }
  return close(fd) == 0 && ok;
}

// The program folder when the file can be written there, else the user's state folder.
bool chooseTraceFile(TraceState& s) {
  std::string name = "trace_" + lv::programName() + ".txt";
  s.path = lv::programFolder() + name;
  if (openTraceFile(s.path, s.baseTime)) return true;
  s.path = lv::xdgFolder("XDG_STATE_HOME", ".local/state") + "CORVANE/" + name;
  lv::createFolders(s.path, 0700);
  return openTraceFile(s.path, s.baseTime);
}

bool prepareFile(TraceState& s) {
  std::string app = lv::programName().substr(0, kPrefixNameMax);
  if (!chooseTraceFile(s)) return false;
  char header[kLineSize];
  int len = std::snprintf(header, sizeof header, "\nTrace \"%s\"\n\n", app.c_str());
  if (!appendText(s.path, header, static_cast<size_t>(len))) return false;
  s.prefix = app + ":";
  s.fileReady = true;
  return true;
}

// The level until a configuration or "MAIN.TRACE" sets one: the profile's "Trace" DWORD.
void consultProfile(TraceState& s) {
  s.profileConsulted = true;
  if (s.level != 0) return;
  lv::Profile profile(lv::programName());
  if (std::optional<uint32_t> level = profile.getDword("Settings", "Trace")) s.level = static_cast<int32_t>(*level);
}

// Headless notices are logged too; the notice layer below the core has no log itself.
void traceNotice(const std::string& caption, const std::string& text) {
  traceLog("%s: %s\n", caption.c_str(), text.c_str());
}
[[maybe_unused]] const bool noticesTraced = (lv::setNoticeLog(&traceNotice), true);

}  // namespace

int traceLevel() { return state().level; }
void setTraceLevel(int level) { state().level = level; }
void traceResetForTest() { state() = TraceState(); }

namespace {
thread_local TraceCapture* capture = nullptr;
}  // namespace

TraceCapture::TraceCapture() : outer_(capture) { capture = this; }
TraceCapture::~TraceCapture() { capture = outer_; }
void TraceCapture::keep(const char* text, int length) {
  if (length > 0) text_.append(text, std::min(static_cast<size_t>(length), kLineSize - 1));
}
std::string TraceCapture::take() { return std::exchange(text_, std::string()); }

void traceReplay(const std::string& kept) {
  size_t start = 0;
  while (start < kept.size()) {
    size_t end = kept.find('\n', start);
    end = end == std::string::npos ? kept.size() : end + 1;
    traceLog("%.*s", static_cast<int>(end - start), kept.c_str() + start);
    start = end;
  }
}

int traceLog(const char* format, ...) {
  if (capture) {
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    const int n = formatInCLocale(text, sizeof text, format, args);
    va_end(args);
    capture->keep(text, n);
    return n > 0 ? n : 0;
  }
  TraceState& s = state();
  if (s.level == 0 && s.profileConsulted) return 0;
  if (!s.profileConsulted) {
    consultProfile(s);
    if (s.level == 0) return 0;
  }
  if (!s.fileReady && !prepareFile(s)) {
    s.level = 0;
    return 0;
  }

  char line[kLineSize];
  uint32_t elapsed = lv::timeGetTime() - s.baseTime;
  int head = std::snprintf(line, sizeof line, "%03d.%03d:%s", static_cast<int>(elapsed / 1000),
                           static_cast<int>(elapsed % 1000), s.prefix.c_str());
  size_t used = static_cast<size_t>(head);
  va_list args;
  va_start(args, format);
  int body = formatInCLocale(line + used, sizeof line - used, format, args);
  va_end(args);
  if (body > 0) used += static_cast<size_t>(body);
  if (used >= sizeof line) {
    std::memcpy(line + sizeof line - sizeof kCutMark, kCutMark, sizeof kCutMark);
    used = sizeof line - 1;
  }
  if (!appendText(s.path, line, used)) {
    s.level = 0;
    return 0;
  }
  return static_cast<int>(used);
}
