#pragma once
// The one logging function of every deliverable. Each deliverable compiles its own
// copy (hidden visibility) and keeps its own level; all of them append to the same
// trace file, "trace_<program>.txt" in the program folder, or in
// $XDG_STATE_HOME/CORVANE/ (default ~/.local/state) when the program folder cannot
// take it. Each line is "sss.mmm:<program>:" (time since the base time kept in the
// file's first line "time %d") followed by the message, which brings its own line feed.
#include <cstdint>
#include <string>

// printf-style; outside text goes in as an argument, never as the format. Returns the
// number of bytes written (0 when tracing is off or the file cannot be written).
int traceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Level thresholds used by callers: > 0 log, > 1 window messages, > 2 bus paths.
// Until a level is set, the first traceLog call takes it from the profile value
// "Trace" (DWORD) in section "Settings" of the program's profile.
int traceLevel();
// The configuration key and the bus message "MAIN.TRACE" set the level.
void setTraceLevel(int level);

// Tests: forget the level, the profile read and the file, as at program start.
void traceResetForTest();

// While an instance lives on a thread, that thread's trace lines are kept in it instead of
// being written (without their time prefix), so that work spread over threads can put
// its lines into the trace in a fixed order afterwards with traceReplay().
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  // The lines kept so far; the capture starts empty again.
  std::string take();
  void keep(const char* text, int length);

 private:
  std::string text_;
  TraceCapture* outer_;
};

// Writes lines kept by a capture, one by one, each with its own time prefix.
void traceReplay(const std::string& kept);
