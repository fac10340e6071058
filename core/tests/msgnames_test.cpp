#include "core/msgnames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(MessageNames, KnownIds) {
  struct Case {
    int id;
    const char* name;
  };
  const Case cases[] = {
      {0x0000, "WM_NULL"},         {0x0001, "WM_CREATE"},        {0x000F, "WM_PAINT"},
      {0x0100, "WM_KEYDOWN"},      {0x0101, "WM_KEYUP"},         {0x0102, "WM_CHAR"},
      {0x0111, "WM_COMMAND"},      {0x0113, "WM_TIMER"},         {0x0200, "WM_MOUSEMOVE"},
      {0x0201, "WM_LBUTTONDOWN"},  {0x020A, "WM_MOUSEWHEEL"},    {0x001A, "WM_WININICHANGE"},
      {0x0360, "WM_AFXFIRST"},     {0x037F, "WM_AFXLAST"},       {0x038F, "WM_PENWINLAST"},
      {0x0108, "WM_KEYLAST"},      {0x004E, "WM_NOTIFY"},        {0x0318, "WM_PRINTCLIENT"},
  };
  for (const Case& c : cases) EXPECT_STREQ(messageName(c.id), c.name) << c.id;
}

TEST(MessageNames, MissesComeBackAsHex) {
  EXPECT_STREQ(messageName(0x7FFF), "0x7FFF");
  EXPECT_STREQ(messageName(0x0004), "0x0004");
  EXPECT_STREQ(messageName(0x0400), "0x0400");  // WM_USER lies beyond the table
  EXPECT_STREQ(messageName(0x12345), "0x12345");
  EXPECT_STREQ(messageName(-1), "0xFFFFFFFF");
}

TEST(MessageNames, TheTableHoldsThePublishedRange) {
  auto rows = messageNameRows();
  ASSERT_EQ(rows.size(), 186u);
  EXPECT_STREQ(rows.front().name, "WM_NULL");
  EXPECT_EQ(rows.back().id, 911u);
  EXPECT_STREQ(rows.back().name, "WM_PENWINLAST");
  std::set<std::string> names;
  uint32_t previous = 0;
  for (const MessageNameRow& row : rows) {
    EXPECT_GE(row.id, previous);
    previous = row.id;
    EXPECT_EQ(std::string(row.name).rfind("WM_", 0), 0u) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_STREQ(messageName(static_cast<int>(row.id)), row.name);  // no row is shadowed
  }
}

}  // namespace
