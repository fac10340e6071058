#pragma once
// Result codes with their explanatory texts, from which the failure boxes are built.
// A failure text is chained outermost first: the failing step's text, "\n", then what
// the step below reported; the innermost part is the status text "CAUSE: <text>\n".
#include <cstdint>
#include <string>

// The render interface's own result codes (the render engine adds the DirectDraw and
// Direct3D codes in its own status type).
struct RenderError {
  static constexpr int32_t Generic = static_cast<int32_t>(0x88762711);
  static constexpr int32_t InvalidParams = static_cast<int32_t>(0x88762712);
  static constexpr int32_t NotInitialized = static_cast<int32_t>(0x88762713);
  static constexpr int32_t OutOfMemory = static_cast<int32_t>(0x88762714);
  static constexpr int32_t NotFound = static_cast<int32_t>(0x88762715);
  static constexpr int32_t NotSupported = static_cast<int32_t>(0x88762716);
  static constexpr int32_t OldDirectX = static_cast<int32_t>(0x88762717);
  static constexpr int32_t ProgrammerCheck = static_cast<int32_t>(0x8876FFFF);

  // The code's text, or null for a code outside this table.
  static const char* text(int32_t code);
};

class ErrorStatus {
 public:
  // Takes the code; the text becomes "CAUSE: " + the code's text + "\n" when this
  // class's own textOf knows the code (a derived table is not asked here), else empty.
  explicit ErrorStatus(int32_t code = 0);

  // Slot 0, the only virtual operation: the text of a code into out and true, or false
  // with out unchanged. This class knows exactly the RenderError codes.
  virtual bool textOf(std::string& out, int32_t code) const;

  // out = "CAUSE: " + the code's text (through textOf) + "\n" and true; for code 0 or a
  // code without text, out empty and false.
  bool cause(std::string& out) const;

  int32_t code = 0;
  std::string text;

};
