#include "core/errorstatus.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorStatus, TextsOfTheRenderCodes) {
  struct Case {
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0x88762711, "Generic Error"},
      {0x88762712, "Invalid Parameters passed into function"},
      {0x88762713, "Programmer error, called function without proper initialization"},
      {0x88762714, "Out of Memory"},
      {0x88762715, "Object not found"},
      {0x88762716, "Action not supported"},
      {0x88762717, "Old version of DirectX"},
      {0x8876FFFF, "Programmer's checking"},
  };
  for (const Case& c : cases) {
    ErrorStatus status(static_cast<int32_t>(c.code));
    EXPECT_EQ(status.code, static_cast<int32_t>(c.code));
    EXPECT_EQ(status.text, std::string("CAUSE: ") + c.text + "\n");
    std::string cause = "old";
    EXPECT_TRUE(status.cause(cause));
    EXPECT_EQ(cause, status.text);
  }
}

TEST(ErrorStatus, CodesWithoutTextGiveNothing) {
  for (uint32_t code : {0u, 0x80004005u, 0x88762710u, 0x88762718u, 0x8876FFFEu, 1u}) {
    ErrorStatus status(static_cast<int32_t>(code));
    EXPECT_EQ(status.text, "") << std::hex << code;
    std::string cause = "old";
    EXPECT_FALSE(status.cause(cause));
    EXPECT_EQ(cause, "");
    std::string out = "unchanged";
    EXPECT_FALSE(status.textOf(out, static_cast<int32_t>(code)));
    EXPECT_EQ(out, "unchanged");
  }
}

// A status type with a larger table (as the render engine's): built from a code it
// takes only the base table's text; asked for the cause later it uses its own.
class WiderStatus : public ErrorStatus {
 public:
  using ErrorStatus::ErrorStatus;
  bool textOf(std::string& out, int32_t code) const override {
    if (code == 0x1234) {
      out = "Wider text";
      return true;
    }
    return ErrorStatus::textOf(out, code);
  }
};

TEST(ErrorStatus, DerivedTablesAnswerCauseButNotConstruction) {
  WiderStatus wide(0x1234);
  EXPECT_EQ(wide.text, "");
  std::string cause;
  EXPECT_TRUE(wide.cause(cause));
  EXPECT_EQ(cause, "CAUSE: Wider text\n");
  WiderStatus own(RenderError::OutOfMemory);
  EXPECT_EQ(own.text, "CAUSE: Out of Memory\n");
}

}  // namespace
