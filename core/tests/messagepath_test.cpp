// Path resolution against the sender's previous path, and component lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus.h"

namespace {

std::vector<std::string> components(MessagePath& path) {
  std::vector<std::string> out;
  for (int i = 0; i < path.count(); ++i) out.push_back(path.getComponent(i, 1));
  return out;
}

struct ParseCase {
  std::string before;  // the sender's previous path
  std::string path;
  int result;
  std::vector<std::string> after;
  int position;
};

class MessagePathParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MessagePathParse, Resolves) {
  const ParseCase& c = GetParam();
  MessagePath path;
  path.parse(c.before.c_str());
  EXPECT_EQ(path.parse(c.path.c_str()), c.result);
  EXPECT_EQ(components(path), c.after);
  EXPECT_EQ(path.position(), c.position);
}

const std::string k16 = "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16";

INSTANTIATE_TEST_SUITE_P(
    Table, MessagePathParse,
    ::testing::Values(
        ParseCase{"", "MATERIAL.M1", 0, {"MATERIAL", "M1"}, 0},
        ParseCase{"MATERIAL.M1", "MAPNAME", 0, {"MATERIAL", "M1", "MAPNAME"}, 2},
        ParseCase{"MATERIAL.M1", "..", 0, {}, 0},
        ParseCase{"A.B.C", ".", 0, {"A", "B"}, 2},
        ParseCase{"A.B.C", ".D", 0, {"A", "B", "D"}, 2},
        ParseCase{"A.B", ":DATA.NODE.N1.POS", 0, {"DATA", "NODE", "N1", "POS"}, 0},
        // ':' and '.' act in the order they stand
        ParseCase{"A.B.C", ".:X", 0, {"X"}, 0},
        ParseCase{"A.B.C", ":.X", 0, {"X"}, 0},
        ParseCase{"A.B.C", "..:", 0, {}, 0},
        ParseCase{"A", "...", 0, {}, 0},
        ParseCase{"A.B", "", 0, {"A", "B"}, 2},
        ParseCase{"", "A..B", BUS_EMPTY_COMPONENT, {"A"}, 0},
        ParseCase{"", "A.", BUS_EMPTY_COMPONENT, {"A"}, 0},
        ParseCase{"", k16 + ".17", BUS_NO_ROOM,
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}, 0},
        ParseCase{k16, "X", BUS_NO_ROOM,
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}, 16}));

TEST(MessagePath, ResolveIndexModes) {
  MessagePath path;
  path.parse("A.B");
  path.parse("C.D");  // position 2, count 4
  struct Case {
    int index, mode, expected;
  } cases[] = {{0, 0, 2}, {1, 0, 3}, {2, 0, -1}, {-1, 0, 1}, {0, 1, 0}, {3, 1, 3}, {4, 1, -1}, {-1, 1, -1},
               {0, 2, 3}, {3, 2, 0}, {4, 2, -1}, {-5, 3, 0}, {2, 3, 2}, {4, 3, -1}, {0, 4, -1}, {0, -1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(path.resolveIndex(c.index, c.mode), c.expected) << c.index << " mode " << c.mode;
}

TEST(MessagePath, GetComponentJoinsTheRestInMode3) {
  MessagePath path;
  path.parse("A.B.C");
  EXPECT_STREQ(path.getComponent(0, 3), "A.B.C");
  EXPECT_STREQ(path.getComponent(1, 3), "B.C");
  EXPECT_STREQ(path.getComponent(0, 2), "C");
  EXPECT_STREQ(path.getComponent(7, 1), "");
  EXPECT_STREQ(path.getComponent(0, 9), "");
}

TEST(MessagePath, PopRemovesFromTheEnd) {
  MessagePath path;
  path.parse("A.B.C");
  path.pop(1);
  EXPECT_EQ(path.count(), 2);
  path.pop(5);  // more than held: all
  EXPECT_EQ(path.count(), 0);
  path.parse("A.B");
  path.pop(0);
  EXPECT_EQ(path.count(), 0);
}

}  // namespace
