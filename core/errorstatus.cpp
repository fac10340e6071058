#include "core/errorstatus.h"

namespace {
struct CodeText {
  int32_t code;
  const char* text;
};

constexpr CodeText kRenderErrorTexts[] = {
    {RenderError::Generic, "Generic Error"},
    {RenderError::InvalidParams, "Invalid Parameters passed into function"},
    {RenderError::NotInitialized, "Programmer error, called function without proper initialization"},
    {RenderError::OutOfMemory, "Out of Memory"},
    {RenderError::NotFound, "Object not found"},
    {RenderError::NotSupported, "Action not supported"},
    {RenderError::OldDirectX, "Old version of DirectX"},
    {RenderError::ProgrammerCheck, "Programmer's checking"},
};

constexpr char kCausePrefix[] = "CAUSE: ";
}  // namespace

const char* RenderError::text(int32_t code) {
  for (const CodeText& entry : kRenderErrorTexts)
    if (entry.code == code) return entry.text;
  return nullptr;
}

// Built from a code, only this class's own table is asked (a derived class is not yet
// constructed, so the virtual call stays here); cause() later asks the full table.
ErrorStatus::ErrorStatus(int32_t code) : code(code) {
  std::string known;
  if (ErrorStatus::textOf(known, code)) text = kCausePrefix + known + "\n";
}

bool ErrorStatus::textOf(std::string& out, int32_t code) const {
  const char* known = RenderError::text(code);
  if (!known) return false;
  out = known;
  return true;
}

bool ErrorStatus::cause(std::string& out) const {
  out.clear();
  std::string known;
  if (code == 0 || !textOf(known, code)) return false;
  out = kCausePrefix + known + "\n";
  return true;
}
