#pragma once
// The engine's status values. Each holds the code of the last call and a text chained
// outermost first: every failing step puts its own message in front of what the step
// below it left, the innermost part being the cause, "CAUSE: <code's text>\n".
#include <cstdint>
#include <new>
#include <string>

#include "core/errorstatus.h"

namespace lv::render {

class RenderStatus : public ErrorStatus {
 public:
  explicit RenderStatus(int32_t code = 0) : ErrorStatus(code) {}

  // Beyond the own codes: every DirectDraw code with its description and every
  // Direct3D code as "D3D reports " + its name.
  bool textOf(std::string& out, int32_t code) const override;

  // A device call's result: its code, and its cause as the text (empty on success).
  int32_t setResult(int32_t result);
  // The failing step's message in front of the text so far; returns the code.
  int32_t fail(const char* message);
  // A device call failed in a step: its cause, then the step's message.
  int32_t fail(int32_t result, const char* message) {
    setResult(result);
    return fail(message);
  }
  // A failed check of the engine's own: "Programmer's checking" with the message as text.
  int32_t check(const char* message);
  // One of the own codes with the message as text.
  int32_t own(int32_t code, const char* message);
  // A failed allocation in this engine's source.
  int32_t outOfMemory(const char* file, long line) { return withPlace(RenderError::OutOfMemory, file, line); }
  // A call before the objects it needs exist, at a place in this engine's source.
  int32_t notInitialized(const char* file, long line) { return withPlace(RenderError::NotInitialized, file, line); }
  int32_t withPlace(int32_t code, const char* file, long line);
  void clear() {
    code = 0;
    text.clear();
  }
  bool failed() const { return code != 0; }
  // Copies code and text from another status (group operations report the group's).
  void copyFrom(const RenderStatus& other) {
    code = other.code;
    text = other.text;
  }
};

// The four statuses of the engine, created empty at every load of the module.
RenderStatus& lastStatus();      // what GetErrorText returns
RenderStatus& groupStatus();     // scene groups
RenderStatus& materialStatus();  // materials
RenderStatus& textureStatus();   // textures

// Writes the status's text to the trace log under a heading and clears it (failures the
// engine absorbs).
void logAndClear(RenderStatus& status, const char* message);

// Runs body, which returns a code; an allocation that fails inside it is reported as
// "Out of Memory" at the caller's place instead of running into the host.
template <class Body>
int32_t reportingAllocations(RenderStatus& status, const char* file, long line, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return status.outOfMemory(file, line);
  }
}

}  // namespace lv::render

#define LV_RENDER_ALLOCATING(status, body) lv::render::reportingAllocations((status), __FILE__, __LINE__, (body))
#define LV_RENDER_OUT_OF_MEMORY(status) (status).outOfMemory(__FILE__, __LINE__)
#define LV_RENDER_NOT_INITIALIZED(status) (status).notInitialized(__FILE__, __LINE__)
