#include "core/versioninfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/tests/testutil.h"

namespace {

const std::string kProbe = lvtest::testsFolder() + "trace_probe";

TEST(VersionInfo, ReadsTheBlockOfAnotherFile) {
  VersionInfo info;
  ASSERT_TRUE(info.load(kProbe.c_str()));
  EXPECT_STREQ(info.version(), "1.2.3.65535");
  EXPECT_STREQ(info.value("FileDescription"), "Trace \"probe\" \\ program");
  EXPECT_STREQ(info.value("FileVersion"), "1.2.3.65535");
  EXPECT_STREQ(info.value("filedescription"), "Trace \"probe\" \\ program");
  EXPECT_STREQ(info.value("CompanyName"), "");
  EXPECT_STREQ(info.value(""), "");
}

TEST(VersionInfo, NullOrEmptyNameReadsTheRunningProgram) {
  VersionInfo info;
  for (const char* name : {static_cast<const char*>(nullptr), ""}) {
    ASSERT_TRUE(info.load(name));
    EXPECT_STREQ(info.version(), "2.0.10.0");
    EXPECT_STREQ(info.value("FileDescription"), "Diagnostics tests");
  }
}

TEST(VersionInfo, EveryBuiltDeliverableCarriesItsOwnBlock) {
  const char* bin = std::getenv("LV_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  struct Row {
    const char* file;
    const char* description;
  };
  for (const Row& row : {Row{"Lumivex", "Lumivex panorama stitcher and viewer"},
                         Row{"Lumivex.dlf", "Lumivex panorama engine"}}) {
    SCOPED_TRACE(row.file);
    VersionInfo info;
    ASSERT_TRUE(info.load((std::string(bin) + "/" + row.file).c_str()));
    EXPECT_STREQ(info.value("FileDescription"), row.description);
    EXPECT_STREQ(info.value("FileVersion"), info.version());
  }
}

TEST(VersionInfo, FilesWithoutABlockGiveEmptyTexts) {
  lvtest::TempFolder folder;
  std::string probe = lvtest::readFile(kProbe);
  lvtest::writeFile(folder.file("cut"), probe.substr(0, 200));
  lvtest::writeFile(folder.file("text"), "not an executable");
  const std::string files[] = {folder.file("cut"), folder.file("text"), folder.file("missing"),
                               lvtest::testsFolder() + "trace_module.so"};
  for (const std::string& file : files) {
    VersionInfo info;
    ASSERT_TRUE(info.load(kProbe.c_str()));
    EXPECT_FALSE(info.load(file.c_str())) << file;
    EXPECT_STREQ(info.version(), "") << file;
    EXPECT_STREQ(info.value("FileVersion"), "") << file;
  }
}

// The section as the binary tools see it holds the block that was read.
TEST(VersionInfo, TheSectionIsAPlainPartOfTheFile) {
  lvtest::TempFolder folder;
  std::string command = "objcopy --dump-section .lv_version=" + folder.file("block") + " " + kProbe + " " +
                        folder.file("copy") + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string block = lvtest::readFile(folder.file("block"));
  ASSERT_GE(block.size(), 24u);
  EXPECT_EQ(block.substr(0, 4), "LVVB");
  std::string pair = std::string("\\StringFileInfo\\040904b0\\FileDescription") + '\0' + "Trace \"probe\"";
  EXPECT_NE(block.find(pair), std::string::npos);
}

}  // namespace
