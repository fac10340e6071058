#include "platform/fileio.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/testutil.h"

namespace {

TEST(FileIo, WholeFileRoundTripKeepsEveryByteAndTruncates) {
  lvtest::TempFolder folder;
  const std::string path = folder.file("data.bin");
  const std::string bytes("a\0b\r\n\xff", 6);
  ASSERT_TRUE(lv::writeFile(path, std::string(100, 'x')));
  ASSERT_TRUE(lv::writeFile(path, bytes));
  EXPECT_EQ(lvtest::readFile(path), bytes);
  std::string back = "left over";
  ASSERT_TRUE(lv::readFile(path, back));
  EXPECT_EQ(back, bytes);
}

TEST(FileIo, FailuresAreReported) {
  lvtest::TempFolder folder;
  std::string out;
  EXPECT_FALSE(lv::readFile(folder.file("missing"), out));
  EXPECT_FALSE(lv::readFile(folder.path(), out));
  EXPECT_FALSE(lv::writeFile(folder.file("no/such/folder"), "x"));
  EXPECT_FALSE(lv::writeFile("/dev/full", "x"));
}

}  // namespace
