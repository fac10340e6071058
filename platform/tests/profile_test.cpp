#include "platform/profile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "platform/tests/testutil.h"

using lv::Profile;
using lvtest::readFile;
using lvtest::writeFile;

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("LUMIVEX_PROFILE", file_.c_str(), 1); }
  void TearDown() override { unsetenv("LUMIVEX_PROFILE"); }
  std::string text() const { return readFile(file_); }

  lvtest::TempFolder folder_;
  std::string file_ = folder_.file("Lumivex.ini");
};

TEST_F(ProfileTest, TypesAreKeptApart) {
  Profile p("Lumivex");
  ASSERT_TRUE(p.setString("Settings", "Title", "Lumivex"));
  ASSERT_TRUE(p.setDword("Settings", "Trace", 2));
  ASSERT_TRUE(p.setBinary("Settings", "Window", {0x2c, 0x00, 0xff}));
  ASSERT_TRUE(p.setString("Settings", "Number", "7"));
  ASSERT_TRUE(p.setBinary("Settings", "Empty", {}));

  EXPECT_EQ(p.getString("Settings", "Title"), "Lumivex");
  EXPECT_EQ(p.getDword("Settings", "Trace"), 2u);
  EXPECT_EQ(p.getBinary("Settings", "Window"), (std::vector<uint8_t>{0x2c, 0x00, 0xff}));
  // A value of another type is not the value asked for.
  EXPECT_EQ(p.getBinary("Settings", "Empty"), std::vector<uint8_t>{});
  EXPECT_EQ(p.getDword("Settings", "Number"), std::nullopt);
  EXPECT_EQ(p.getString("Settings", "Trace"), std::nullopt);
  EXPECT_EQ(p.getProfileInt("Settings", "Number", -5), -5);
  EXPECT_EQ(p.getProfileString("Settings", "Trace", "none"), "none");
  EXPECT_EQ(p.getProfileInt("Settings", "Trace", 0), 2);
  EXPECT_EQ(p.getProfileInt("Settings", "Missing", 9), 9);
  EXPECT_EQ(p.getProfileString("Nowhere", "Title", "def"), "def");
  // A DWORD above INT_MAX reads back as the same 32 bits.
  ASSERT_TRUE(p.setDword("Settings", "Big", 0xFFFFFFFEu));
  EXPECT_EQ(p.getProfileInt("Settings", "Big", 0), -2);
}

TEST_F(ProfileTest, FileTextIsExact) {
  Profile p("Lumivex");
  p.setString("Settings", "Title", " padded ");
  p.setDword("Settings", "Trace", 0x1A);
  p.setBinary("Bars\\Bar0", "State", {0x01, 0xab});
  p.setString("Recent File List", "File1", "C:\\photos\\\"a\".jpg");
  EXPECT_EQ(text(),
            "[Settings]\n"
            "\"Title\"=\" padded \"\n"
            "\"Trace\"=dword:0000001a\n"
            "\n"
            "[Bars\\Bar0]\n"
            "\"State\"=hex:01,ab\n"
            "\n"
            "[Recent File List]\n"
            "\"File1\"=\"C:\\\\photos\\\\\\\"a\\\".jpg\"\n");
}

TEST_F(ProfileTest, NamesMatchWithoutCaseAndKeepTheirFirstCase) {
  Profile p("Lumivex");
  p.setString("Settings", "RenderEngine", "one");
  p.setString("SETTINGS", "renderengine", "two");
  EXPECT_EQ(p.getString("settings", "RENDERENGINE"), "two");
  EXPECT_EQ(p.valueNames("Settings"), std::vector<std::string>{"RenderEngine"});
  EXPECT_EQ(p.sectionNames(), std::vector<std::string>{"Settings"});
  EXPECT_NE(text().find("[Settings]\n\"RenderEngine\"=\"two\""), std::string::npos);
}

TEST_F(ProfileTest, TextsSurviveTheFileWhole) {
  const std::vector<std::string> values = {
      "", "  leading", "trailing  ", "\t tab \t", "quote \" and back\\slash", "line\nbreak\r\n",
      "=[Section]; not a comment", "\x01\x1f\x7f", "caf\xc3\xa9 \xff", "dword:00000001", "hex:01,02",
      std::string("nul\0inside", 10),
  };
  {
    Profile writer("Lumivex");
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_TRUE(writer.setString("Texts", "v" + std::to_string(i), values[i])) << i;
    ASSERT_TRUE(writer.setString("Texts", "  odd = name \"", "x"));
  }
  Profile reader("Lumivex");  // a fresh copy reads only what is in the file
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(reader.getString("Texts", "v" + std::to_string(i)), values[i]) << i;
  EXPECT_EQ(reader.getString("Texts", "  odd = name \""), "x");
}

TEST_F(ProfileTest, HandWrittenLinesAreReadLeniently) {
  writeFile(file_,
            "; settings written by hand\r\n"
            "stray=before any section\r\n"
            "  [Settings]  \r\n"
            "Trace = dword:2\r\n"
            "Title = plain text \r\n"
            "\"Quoted\"  =  \"kept\"  \r\n"
            "Data=hex:0a 0B\r\n"
            "trace=dword:5\r\n"
            "garbage line\r\n"
            "[settings]\n"
            "Extra=dword:zz\n");
  Profile p("Lumivex");
  EXPECT_EQ(p.getDword("Settings", "Trace"), 2u);  // the first of two equal names holds
  EXPECT_EQ(p.getString("Settings", "Title"), " plain text ");
  EXPECT_EQ(p.getString("Settings", "Quoted"), "kept");
  EXPECT_EQ(p.getBinary("Settings", "Data"), (std::vector<uint8_t>{0x0a, 0x0b}));
  EXPECT_EQ(p.getString("Settings", "Extra"), "dword:zz");  // not a DWORD: taken as text
  EXPECT_EQ(p.getString("", "stray"), std::nullopt);
  EXPECT_EQ(p.valueNames("Settings"), (std::vector<std::string>{"Trace", "Title", "Quoted", "Data", "Extra"}));
}

TEST_F(ProfileTest, RemovingValuesSectionsAndTheFile) {
  Profile p("Lumivex");
  p.setDword("Bars", "Count", 2);
  p.setDword("Bars\\Bar0", "Id", 1);
  p.setDword("bars\\Bar1\\Deep", "Id", 2);
  p.setDword("BarsX", "Id", 3);
  EXPECT_TRUE(p.removeValue("Bars", "count"));
  EXPECT_FALSE(p.removeValue("Bars", "count"));
  EXPECT_TRUE(p.removeSection("BARS"));
  EXPECT_EQ(p.sectionNames(), std::vector<std::string>{"BarsX"});
  EXPECT_FALSE(p.removeSection("Bars"));
  EXPECT_TRUE(p.removeAll());
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_EQ(p.getDword("BarsX", "Id"), std::nullopt);
  EXPECT_TRUE(p.removeAll());  // nothing left to remove is not a failure
}

TEST_F(ProfileTest, ReplacesTheFileAtomicallyAndKeepsItsMode) {
  Profile p("Lumivex");
  ASSERT_TRUE(p.setDword("Settings", "A", 1));
  struct stat st {};
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // settings are private by default
  chmod(file_.c_str(), 0640);
  ASSERT_TRUE(p.setDword("Settings", "A", 2));
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ino_t before = st.st_ino;
  ASSERT_TRUE(p.setDword("Settings", "A", 2));  // unchanged: no new file
  ASSERT_EQ(stat(file_.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before);
  // Only the profile is left in its folder: no temporary files.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) entries += entry.exists();
  EXPECT_EQ(entries, 1u);
}

// Storing what the file already holds changes nothing, so it does not wait for the lock
// that another program's write holds; a real change still waits for it.
TEST_F(ProfileTest, AWriteThatChangesNothingDoesNotWaitForTheLock) {
  Profile p("Lumivex");
  ASSERT_TRUE(p.setDword("Settings", "A", 1));
  const int folder = open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);  // as another program's write would hold it
  auto same = std::async(std::launch::async, [&] { return p.setDword("Settings", "A", 1); });
  const bool returned = same.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  auto changed = std::async(std::launch::async, [&] { return p.setDword("Settings", "A", 2); });
  const bool waited = changed.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
  flock(folder, LOCK_UN);
  close(folder);
  EXPECT_TRUE(returned) << "a write of the same value waited for the lock";
  EXPECT_TRUE(same.get());
  EXPECT_TRUE(waited) << "a change was written while another program held the lock";
  EXPECT_TRUE(changed.get());
  EXPECT_EQ(p.getDword("Settings", "A"), 2u);
}

// A write that would change nothing by this copy's last look at the file may change what
// another program has written since: the value must still reach the file, and a value
// this copy never saw must still be removed.
TEST_F(ProfileTest, AWriteIsComparedWithTheFileAsItIsNowNotAsLastSeen) {
  Profile program("Lumivex"), other("Lumivex");
  ASSERT_TRUE(program.setDword("Settings", "A", 1));
  ASSERT_TRUE(other.setDword("Settings", "A", 2));
  ASSERT_TRUE(other.setDword("Settings", "B", 3));
  ASSERT_TRUE(program.setDword("Settings", "A", 1));
  EXPECT_EQ(other.getDword("Settings", "A"), 1u) << "the other program's value was kept over a later write";
  EXPECT_TRUE(program.removeValue("Settings", "B"));
  EXPECT_EQ(other.getDword("Settings", "B"), std::nullopt);
}

TEST_F(ProfileTest, WritesFailCleanlyWhereNoFileCanBe) {
  writeFile(folder_.file("plain"), "x");
  setenv("LUMIVEX_PROFILE", folder_.file("plain/Lumivex.ini").c_str(), 1);
  Profile p("Lumivex");
  EXPECT_FALSE(p.setDword("Settings", "A", 1));
  EXPECT_EQ(p.getDword("Settings", "A"), std::nullopt);
  EXPECT_FALSE(p.setDword("Bad\nSection", "A", 1));
}

TEST_F(ProfileTest, TwoCopiesInOneProcessSeeAndKeepEachOthersValues) {
  Profile program("Lumivex"), module("Lumivex");
  ASSERT_TRUE(program.setString("Settings", "A", "program"));
  ASSERT_TRUE(module.setString("Settings", "B", "module"));
  ASSERT_TRUE(program.setString("Settings", "C", "program again"));
  EXPECT_EQ(module.getString("Settings", "A"), "program");
  EXPECT_EQ(module.getString("Settings", "C"), "program again");
  EXPECT_EQ(program.getString("Settings", "B"), "module");
  // Quick same-size rewrites by the other copy are noticed every time.
  for (int i = 0; i < 50; ++i) {
    std::string value(1, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(module.setString("Settings", "B", value));
    ASSERT_EQ(program.getString("Settings", "B"), value) << i;
  }
  // A file edited in place (same inode) is noticed too.
  writeFile(file_, "[Settings]\n\"B\"=\"by hand\"\n");
  EXPECT_EQ(program.getString("Settings", "B"), "by hand");
  EXPECT_EQ(program.getString("Settings", "A"), std::nullopt);
  ASSERT_TRUE(module.removeAll());
  EXPECT_EQ(program.getString("Settings", "B"), std::nullopt);
}

TEST_F(ProfileTest, ConcurrentProcessesLoseNoValue) {
  constexpr int kProcesses = 4, kValues = 40;
  std::vector<pid_t> children;
  for (int c = 0; c < kProcesses; ++c) {
    pid_t pid = fork();
    if (pid == 0) {
      Profile p("Lumivex");
      bool ok = true;
      for (int i = 0; i < kValues; ++i) ok = p.setDword("P" + std::to_string(c), "V" + std::to_string(i), i) && ok;
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Profile p("Lumivex");
  for (int c = 0; c < kProcesses; ++c)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(p.getDword("P" + std::to_string(c), "V" + std::to_string(i)), static_cast<uint32_t>(i));
}

TEST(ProfilePath, ChosenFromTheEnvironment) {
  struct Case {
    const char* override;
    const char* config;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/test.ini", "/cfg", "/home/u", "/x/test.ini"},
      {nullptr, "/cfg", "/home/u", "/cfg/CORVANE/Lumivex.ini"},
      {nullptr, "/cfg/", "/home/u", "/cfg/CORVANE/Lumivex.ini"},
      {nullptr, nullptr, "/home/u", "/home/u/.config/CORVANE/Lumivex.ini"},
      {nullptr, "", "/home/u", "/home/u/.config/CORVANE/Lumivex.ini"},
      {nullptr, "relative/cfg", "/home/u", "/home/u/.config/CORVANE/Lumivex.ini"},
      {"", "/cfg", "/home/u", "/cfg/CORVANE/Lumivex.ini"},
  };
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const Case& c : cases) {
    auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    set("LUMIVEX_PROFILE", c.override);
    set("XDG_CONFIG_HOME", c.config);
    set("HOME", c.home);
    EXPECT_EQ(lv::profilePath("Lumivex"), c.expected);
  }
  unsetenv("LUMIVEX_PROFILE");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
