#include "core/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
  const char* what;
  std::vector<std::string> args;
  // expected fields
  std::string output;
  std::string file;
  int rotation, group, width, height;
  int paste, play, unregister, html, panel, reverse;
  bool batch;
  std::string pending;
};

class CommandLineTable : public testing::TestWithParam<Row> {};

TEST_P(CommandLineTable, FillsTheRecord) {
  const Row& row = GetParam();
  CommandLineInfo info;
  info.parse(row.args);
  EXPECT_EQ(info.outputPath, row.output);
  EXPECT_EQ(info.file, row.file);
  EXPECT_EQ(info.rotation, row.rotation);
  EXPECT_EQ(info.group, row.group);
  EXPECT_EQ(info.width, row.width);
  EXPECT_EQ(info.height, row.height);
  EXPECT_EQ(info.paste, row.paste);
  EXPECT_EQ(info.play, row.play);
  EXPECT_EQ(info.unregister, row.unregister);
  EXPECT_EQ(info.html, row.html);
  EXPECT_EQ(info.panel, row.panel);
  EXPECT_EQ(info.reverse, row.reverse);
  EXPECT_EQ(info.isBatch(), row.batch);
  EXPECT_EQ(info.pendingOption, row.pending);
}

// clang-format off
const Row kRows[] = {
  {"nothing", {}, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, ""},
  {"output, negative rotation and a file: batch",
   {"-o", "out.qxr", "-rot", "-90", "img.jpg"}, "out.qxr", "img.jpg", 270, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"slash flags in capitals", {"/O", "pano.qxr", "/ROT", "450", "a.jpg"}, "pano.qxr", "a.jpg", 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"rotation of whole turns", {"-rot", "-720"}, "", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, ""},
  {"group followed by a file name: 120, the file and .qxr",
   {"-g", "img01.jpg"}, ".qxr", "img01.jpg", 0, 120, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"group with a number keeps the given output", {"-o", "x.qxr", "-g", "6", "s.jpg"}, "x.qxr", "s.jpg", 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"group 0 is the default group, and 0 is the file", {"-g", "0"}, ".qxr", "0", 0, 120, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"group followed by a switch: the switch still counts", {"-g", "-play"}, ".qxr", "", 0, 120, 0, 0, 0, 1, 0, 0, 0, 0, false, ""},
  {"play in any case", {"-PlAy"}, "", "", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, false, ""},
  {"every switch", {"/paste", "-playing", "-unregserver", "-reverse", "-html", "-panel"}, "", "", 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, false, ""},
  {"a help flag takes the next parameter as the height", {"-help", "200"}, "", "", 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, false, ""},
  {"width and height", {"-w", "1024", "-h", "512x"}, "", "", 0, 0, 1024, 512, 0, 0, 0, 0, 0, 0, false, ""},
  {"an unknown option lets its parameter be the file", {"-x", "scene.qxr"}, "", "scene.qxr", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, ""},
  {"the last plain parameter is the file", {"a.jpg", "b.jpg"}, "", "b.jpg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, ""},
  {"an option at the end stays pending", {"a.qxp", "-out"}, "", "a.qxp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, "out"},
  {"output alone is not batch mode", {"-o", "out.qxr"}, "out.qxr", "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, ""},
  {"the output option takes even a flag-like parameter", {"-o", "-play", "f.jpg"}, "-play", "f.jpg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"a huge number does not overflow", {"-w", "99999999999999999999"}, "", "", 0, 0, 2147483647, 0, 0, 0, 0, 0, 0, 0, false, ""},
  {"absolute paths are not flags", {"/o", "/tmp/out.qxr", "/data/set01.jpg"}, "/tmp/out.qxr", "/data/set01.jpg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true, ""},
  {"a file at the root is not a flag", {"/play", "/img.jpg"}, "", "/img.jpg", 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, false, ""},
  {"a rotation without digits is 0", {"-rot", "left", "f.jpg"}, "", "f.jpg", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

// A shell that expands photos*.jpg hands the program every file; only a batch job that
// got more than one is refused (interactively the last file is still the one opened).
TEST(CommandLine, BatchModeRefusesMoreThanOneInput) {
  struct Case {
    std::vector<std::string> args;
    bool refused;
  };
  const Case cases[] = {
      {{"-o", "out.qxr", "a.jpg", "b.jpg", "c.jpg"}, true},
      {{"a.jpg", "-o", "out.qxr", "b.jpg"}, true},
      {{"-o", "out.qxr", "photos*.jpg"}, false},
      {{"-g", "0", "-o", "out.qxr", "a.jpg"}, true},  // "0" is a plain parameter here
      {{"-g", "60", "-o", "out.qxr", "a.jpg"}, false},
      {{"a.jpg", "b.jpg"}, false},
  };
  for (const Case& c : cases) {
    CommandLineInfo info;
    info.parse(c.args);
    std::string refusal = info.severalInputsRefusal();
    EXPECT_EQ(!refusal.empty(), c.refused) << testing::PrintToString(c.args);
    if (c.refused) {
      EXPECT_NE(refusal.find("Quote"), std::string::npos) << refusal;
      EXPECT_NE(refusal.find(std::to_string(info.fileCount) + " input files"), std::string::npos) << refusal;
    }
  }
}

TEST(LeadingInteger, ReadsLikeAtoiWithoutOverflow) {
  EXPECT_EQ(leadingInteger("  -42abc"), -42);
  EXPECT_EQ(leadingInteger("+7"), 7);
  EXPECT_EQ(leadingInteger("x1"), 0);
  EXPECT_EQ(leadingInteger("-99999999999"), -2147483647 - 1);
}

}  // namespace
