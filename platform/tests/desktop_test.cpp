#include "platform/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "testutil.h"

namespace {

// Puts a recording xdg-open first on PATH for the life of the fixture.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "/usr/bin:/bin";
    std::string script = dir_.file("xdg-open");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir_.file("opened.txt") << "'\n";
    chmod(script.c_str(), 0755);
    setenv("PATH", (dir_.path() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }
  std::string opened() {
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(dir_.file("opened.txt"));
      std::stringstream text;
      text << in.rdbuf();
      if (!text.str().empty()) return text.str();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }
  lvtest::TempFolder dir_;
  std::string oldPath_;
};

TEST_F(DesktopTest, StartsTheViewerWithoutAFolder) {
  ASSERT_TRUE(lv::openWithDesktop("", "/tmp/preview.html"));
  EXPECT_EQ(opened(), "/tmp/preview.html\n");
}

TEST_F(DesktopTest, StartsTheViewerInTheGivenFolder) {
  ASSERT_TRUE(lv::openWithDesktop(dir_.path(), "preview.html"));
  EXPECT_EQ(opened(), "preview.html\n");
}

TEST_F(DesktopTest, ReportsAMissingFolder) {
  EXPECT_FALSE(lv::openWithDesktop(dir_.file("missing/"), "preview.html"));
}

}  // namespace
