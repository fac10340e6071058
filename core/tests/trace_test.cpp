// The trace file, byte for byte, written by fresh runs of a small program copied into
// a folder of its own (its program folder) with its own profile and a set clock.
#include "core/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/profile.h"
#include "platform/tests/testutil.h"

namespace {

using lvtest::readFile;

class TraceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(programFolder_);
    probe_ = lvtest::copyInto(lvtest::testsFolder() + "trace_probe", programFolder_);
    lvtest::copyInto(lvtest::testsFolder() + "trace_module.so", programFolder_);
  }

  lvtest::RunResult run(std::vector<std::string> steps) {
    steps.insert(steps.begin(), probe_);
    return lvtest::runProgram(steps, {"LUMIVEX_PROFILE=" + profile_, "XDG_STATE_HOME=" + stateHome_});
  }

  void setProfileTrace(uint32_t level) {
    setenv("LUMIVEX_PROFILE", profile_.c_str(), 1);
    ASSERT_TRUE(lv::Profile("trace_probe").setDword("Settings", "Trace", level));
    unsetenv("LUMIVEX_PROFILE");
  }

  std::string traceText() const { return readFile(traceFile_); }
  bool traceExists() const { return std::filesystem::exists(traceFile_); }

  lvtest::TempFolder root_;
  std::string programFolder_ = root_.file("bin/");
  std::string profile_ = root_.file("config/trace_probe.ini");
  std::string stateHome_ = root_.file("state");
  std::string traceFile_ = programFolder_ + "trace_trace_probe.txt";
  std::string probe_;
};

const char kHeader[] = "\nTrace \"trace_probe\"\n\n";

TEST_F(TraceFile, NothingIsWrittenWithoutALevel) {
  ASSERT_EQ(run({"clock=5", "log=hello\n"}).status, 0);
  EXPECT_FALSE(traceExists());
  // A "Trace" value stored as text is not the DWORD the level comes from.
  setenv("LUMIVEX_PROFILE", profile_.c_str(), 1);
  ASSERT_TRUE(lv::Profile("trace_probe").setString("Settings", "Trace", "2"));
  unsetenv("LUMIVEX_PROFILE");
  ASSERT_EQ(run({"log=hello\n"}).status, 0);
  EXPECT_FALSE(traceExists());
}

// Each line starts with the seconds and milliseconds since the file's base time and the
// program's name; a text without a line end continues on the same line.
TEST_F(TraceFile, AProfileLevelGivesTimedLinesAfterTheHeader) {
  setProfileTrace(1);
  ASSERT_EQ(run({"clock=1000", "log=first\n", "clock=3456", "log=second ", "log=joined\n", "clock=999"}).status, 0);
  EXPECT_EQ(traceText(), std::string("time 1000") + kHeader +
                             "000.000:trace_probe:first\n"
                             "002.456:trace_probe:second 002.456:trace_probe:joined\n");
}

// Lines kept by threads while they work are written later in an order of the caller's
// choosing, each with the time of its writing; the caller's own lines are not held.
TEST_F(TraceFile, CapturedLinesAreWrittenWhenFlushed) {
  ASSERT_EQ(run({"clock=1000", "level=1", "log=before\n", "clock=2000", "threads=3", "log=after\n"}).status, 0);
  EXPECT_EQ(traceText(), std::string("time 1000") + kHeader +
                             "000.000:trace_probe:before\n"
                             "001.000:trace_probe:thread 0 line\n001.000:trace_probe:thread 0 again\n"
                             "001.000:trace_probe:thread 1 line\n001.000:trace_probe:thread 1 again\n"
                             "001.000:trace_probe:thread 2 line\n001.000:trace_probe:thread 2 again\n"
                             "001.000:trace_probe:after\n");
}

TEST_F(TraceFile, TheProfileIsReadOnceWhileTheLevelIsZero) {
  setProfileTrace(2);
  auto result = run({"clock=10", "printlevel", "log=a\n", "printlevel", "level=0", "log=b\n", "level=1", "log=c\n"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "0\n2\n");
  EXPECT_EQ(traceText(), std::string("time 10") + kHeader + "000.000:trace_probe:a\n000.000:trace_probe:c\n");
  // A level set before the first line wins over the profile.
  std::filesystem::remove(traceFile_);
  result = run({"clock=10", "level=1", "log=x\n", "printlevel"});
  EXPECT_EQ(result.out, "1\n");
}

TEST_F(TraceFile, ASecondStartAppendsAndKeepsTheBaseTime) {
  ASSERT_EQ(run({"clock=1000", "level=1", "log=run one\n"}).status, 0);
  ASSERT_EQ(run({"clock=65432", "level=1", "log=run two\n"}).status, 0);
  EXPECT_EQ(traceText(), std::string("time 1000") + kHeader + "000.000:trace_probe:run one\n" + kHeader +
                             "064.432:trace_probe:run two\n");
}

TEST_F(TraceFile, TheBaseTimeSurvivesTheClockWrapping) {
  ASSERT_EQ(run({"clock=4294967000", "level=1", "log=a\n", "clock=704", "log=b\n"}).status, 0);
  EXPECT_EQ(traceText(), std::string("time -296") + kHeader + "000.000:trace_probe:a\n001.000:trace_probe:b\n");
}

TEST_F(TraceFile, LongMessagesAreCutAt1024Bytes) {
  const std::string head = "000.000:trace_probe:";  // 20 bytes
  struct Case {
    size_t fill;
    std::string line;
  };
  const Case cases[] = {
      {2000, head + std::string(1019 - head.size(), 'x') + "...\n"},
      {1003, head + std::string(1003, 'x')},  // 1,023 bytes: fits with its terminator
      {1004, head + std::string(1019 - head.size(), 'x') + "...\n"},
      {0, head},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(traceFile_);
    ASSERT_EQ(run({"clock=0", "level=1", "fill=" + std::to_string(c.fill)}).status, 0);
    std::string text = traceText();
    std::string expectedStart = std::string("time 0") + kHeader;
    ASSERT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    std::string line = text.substr(expectedStart.size());
    EXPECT_EQ(line.size(), c.line.size()) << c.fill;
    EXPECT_EQ(line, c.line) << c.fill;
  }
}

TEST_F(TraceFile, EachCopyKeepsItsOwnLevelAndAllWriteOneFile) {
  auto result = run({"clock=100", "level=1", "load=trace_module.so", "mclock=150", "log=program\n",
                     "mlog=module at level 0\n", "mlevel=2", "mlog=module\n", "mprintlevel", "printlevel"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "2\n1\n");
  EXPECT_EQ(traceText(), std::string("time 100") + kHeader + "000.000:trace_probe:program\n" + kHeader +
                             "000.050:trace_probe:module\n");
}

TEST_F(TraceFile, MovesToTheStateFolderWhenTheProgramFolderCannotTakeIt) {
  // Works for root too: the file name in the program folder is taken by a folder.
  std::filesystem::create_directories(traceFile_);
  ASSERT_EQ(run({"clock=7", "level=1", "log=elsewhere\n"}).status, 0);
  std::string moved = stateHome_ + "/CORVANE/trace_trace_probe.txt";
  EXPECT_EQ(readFile(moved), std::string("time 7") + kHeader + "000.000:trace_probe:elsewhere\n");
  struct stat st {};
  ASSERT_EQ(stat((stateHome_ + "/CORVANE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TraceFile, UnwritableProgramFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root can write any folder";
  chmod(programFolder_.c_str(), 0555);
  ASSERT_EQ(run({"clock=7", "level=1", "log=elsewhere\n"}).status, 0);
  chmod(programFolder_.c_str(), 0755);
  EXPECT_FALSE(traceExists());
  EXPECT_EQ(readFile(stateHome_ + "/CORVANE/trace_trace_probe.txt"),
            std::string("time 7") + kHeader + "000.000:trace_probe:elsewhere\n");
}

TEST_F(TraceFile, NoFileAnywhereTurnsTracingOff) {
  std::filesystem::create_directories(traceFile_);
  lvtest::writeFile(stateHome_, "a file where the state folder should be");
  auto result = run({"level=1", "log=lost\n", "printlevel"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "0\n");
}

TEST_F(TraceFile, NumbersAreWrittenInTheCLocale) {
  auto result = run({"clock=0", "level=1", "locale=de_DE.UTF-8", "float=1.5"});
  if (result.out == "no locale\n") GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(traceText(), std::string("time 0") + kHeader + "000.000:trace_probe:1.50\n");
}

}  // namespace

namespace {
// In-process tests start from a clean state through the reset hook.
TEST(TraceState, ResetForgetsTheLevel) {
  setTraceLevel(3);
  EXPECT_EQ(traceLevel(), 3);
  traceResetForTest();
  EXPECT_EQ(traceLevel(), 0);
}
}  // namespace
