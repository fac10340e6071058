// The program started in batch mode (and interactive mode without a display) as a
// subprocess, with a test module that answers the start-up messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include <unistd.h>

#include "app_process.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

class BatchRun : public testing::Test {
 protected:
  BatchRun() : folder_(testing::UnitTest::GetInstance()->current_test_info()->name()) {
    // The program links the engine module (for the data tree), so it travels with it.
    folder_.copyIn(builtProgramFolder() / "Lumivex");
    folder_.copyIn(builtProgramFolder() / "Lumivex.dlf");
  }

  void withTestModule(const std::string& extraConfig = "") {
    folder_.copyIn(LV_APPTEST_MODULE, "AppTest.dlf");
    folder_.writeFile("Lumivex.ini", extraConfig + "client = MAIN, AppTest.dlf\n");
  }

  ProcessResult run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    env.emplace("LV_APPTEST_LOG", (folder_.path() / "module.log").string());
    return folder_.run(args, env);
  }

  // The trace level in the program's settings store, read on its first trace call.
  bool setProfileTrace(uint32_t level) {
    setenv("LUMIVEX_PROFILE", folder_.profilePath().c_str(), 1);
    bool written = lv::Profile("Lumivex").setDword("Settings", "Trace", level);
    unsetenv("LUMIVEX_PROFILE");
    return written;
  }

  std::string moduleLog() const { return folder_.readFile("module.log"); }
  std::string in(const std::string& name) const { return (folder_.path() / name).string(); }

  ProgramFolder folder_;
};

TEST_F(BatchRun, SendsTheStartMessagesInOrderAndEndsPromptlyOnExit) {
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", "-rot", "-90", "-w", "800", "-html", "img.jpg"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  // The module's exit asks for 3000 ms, which only a window would need.
  EXPECT_LT(r.elapsed.count(), 2500);
  EXPECT_EQ(moduleLog(),
            "init MAIN 0\n"
            "MAIN.WINDOW.MAIN handle\n"
            "MAIN.WINDOW.VIEW 0\n"
            "MAIN.WINDOW.TOOLBAR 0\n"
            "MAIN.FILE.ROTATE 270\n"
            "MAIN.FILE.WIDTH 800\n"
            "MAIN.FILE.HTML 1\n"
            "MAIN.FILE.PANEL 0\n"
            "MAIN.FILE.OUTPUT " + in("out.qxr") + "\n"
            "MAIN.FILE.LOAD " + in("img.jpg") + "\n"
            "close\n");  // shut-down deleted the bus, which closed the module's stream
  // The status window of batch mode is standard output.
  EXPECT_EQ(r.out, "File " + in("img.jpg") + "\nFile is stitched successfully!\n");
}

TEST_F(BatchRun, RunsItsIdleCyclesAtFullSpeed) {
  withTestModule();
  // The module answers after 400 idle cycles: paced at 5 ms they would take two seconds.
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"LV_APPTEST_MODE", "cycles"}});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(r.elapsed.count(), 1000);
  EXPECT_NE(r.out.find("File is stitched successfully!"), std::string::npos);
}

// Whatever their order on the command line, the values reach the module as rotation,
// reverse, group, width, height, then HTML, panel, output and the file to load.
TEST_F(BatchRun, CommandLineValuesReachTheModuleRotationFirstAndTheFileLast) {
  withTestModule();
  ProcessResult r = run({"-h", "600", "-panel", "-w", "1200", "-g", "3", "-reverse", "-rot", "370", "-o",
                         "/tmp/p.qxr", "-htm", "set.jpg"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string log = moduleLog();
  std::string values = log.substr(log.find("MAIN.FILE."));
  EXPECT_EQ(values,
            "MAIN.FILE.ROTATE 10\n"
            "MAIN.FILE.REVERSE 1\n"
            "MAIN.FILE.GROUP 3\n"
            "MAIN.FILE.WIDTH 1200\n"
            "MAIN.FILE.HEIGHT 600\n"
            "MAIN.FILE.HTML 1\n"
            "MAIN.FILE.PANEL 1\n"
            "MAIN.FILE.OUTPUT /tmp/p.qxr\n"
            "MAIN.FILE.LOAD " + in("set.jpg") + "\n"
            "close\n");
}

TEST_F(BatchRun, TheHostStreamsComeFirstAndTheFileStreamSavesInBatchMode) {
  withTestModule();
  ASSERT_TRUE(setProfileTrace(1));
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"LV_APPTEST_MODE", "save"}});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string added;
  std::istringstream trace(folder_.readFile("trace_Lumivex.txt"));
  for (std::string line; std::getline(trace, line);) {
    size_t at = line.find("QXRManager::addStream");
    if (at != std::string::npos) added += line.substr(at) + "\n";
  }
  EXPECT_EQ(added,
            "QXRManager::addStream     FILE (id=1)\n"
            "QXRManager::addStream   ImpQXR (id=2)\n"
            "QXRManager::addStream     MAIN AppTest.dlf (id=3)\n"
            "QXRManager::addStream     MAIN (id=4)\n"
            "QXRManager::addStream ambigious name MAIN (id=3)\n");
  // The module's record reached the file through "FILE", which answered the close.
  std::string saved = folder_.readFile("out.qxr.xql");
  EXPECT_NE(saved.find(std::string("\x09NODE.NAME\x05\0\0\0\x04pano", 19)), std::string::npos);
  EXPECT_NE(moduleLog().find("MAIN.FILE.CLOSE " + in("out.qxr.xql") + "\n"), std::string::npos) << moduleLog();
}

TEST_F(BatchRun, EachSceneOfABatchRunIsHandedOverAndNoneIsLeft) {
  // Three scenes built through the program's importer, as for three groups: each comes
  // back as a live table handle. Without a document the program frees every table it
  // no longer holds (the sanitizer build's leak checker fails the run otherwise).
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"LV_APPTEST_MODE", "scenes"}});
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = moduleLog();
  size_t attached = 0;
  for (size_t at = log.find("MAIN.ATTACH size=4\n"); at != std::string::npos;
       at = log.find("MAIN.ATTACH size=4\n", at + 1))
    ++attached;
  EXPECT_EQ(attached, 3u) << log;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
}

TEST_F(BatchRun, BatchModeNeverOpensTheDisplay) {
  // A display that does not exist: opening it would fail loudly.
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"DISPLAY", ":97"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// A window needs a display: started without one (over ssh, say) and without batch
// arguments, the program says so and how batch mode is called, and ends with status 2
// before any stream or module is started.
TEST_F(BatchRun, WithoutADisplayAWindowIsRefusedWithTheBatchUsage) {
  withTestModule();
  folder_.copyIn(LV_APPTEST_ENGINE, "AppTest.dlr");
  // Where a display is named, the window program beside the program finds out.
  folder_.copyIn(builtProgramFolder() / "lvviewer.so");
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--help"}, {}},
      {{"scene.qxr"}, {}},
      {{}, {{"DISPLAY", ":97"}}},  // set, but nobody answers there
      {{"-o", "out.qxr"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},  // an output alone is no batch job
  };
  for (const Case& c : cases) {
    ProcessResult r = run(c.args, c.env);
    std::string what = c.args.empty() ? "(no arguments)" : c.args[0];
    EXPECT_FALSE(r.timedOut) << what;
    EXPECT_EQ(r.status, 2) << what << "\n" << r.err;
    EXPECT_NE(r.err.find("a window needs a display"), std::string::npos) << what << "\n" << r.err;
    EXPECT_NE(r.err.find("Lumivex -o OUTPUT.qxr \"photos/*.jpg\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Main Window creation failed!"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("No Render Engines found!"), std::string::npos) << r.err;
    EXPECT_EQ(moduleLog(), "") << what;  // start-up ended before any stream was added
  }
}

// The batch jobs of these tests run from folders without the window program; a start
// that needs a window, from such a folder, says what is missing and starts nothing.
TEST_F(BatchRun, AStartThatNeedsTheMissingWindowProgramSaysSo) {
  withTestModule();
  ProcessResult r = run({}, {{"DISPLAY", ":97"}});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Lumivex: the window program " + in("lvviewer.so") + " cannot be loaded: "), std::string::npos)
      << r.err;
  EXPECT_EQ(moduleLog(), "");
}

TEST_F(BatchRun, AbsolutePathsStayAndTheGroupFlagGivesAQxrOutput) {
  withTestModule();
  ProcessResult r = run({"-g", "/data/set01.jpg"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string log = moduleLog();
  EXPECT_NE(log.find("MAIN.FILE.GROUP 120\n"), std::string::npos) << log;
  EXPECT_NE(log.find("MAIN.FILE.OUTPUT " + in(".qxr") + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("MAIN.FILE.LOAD /data/set01.jpg\n"), std::string::npos) << log;
}

TEST_F(BatchRun, AFailureReportedByTheModuleGivesANonZeroStatus) {
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"LV_APPTEST_MODE", "fail"}});
  EXPECT_FALSE(r.timedOut);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("Can't load images"), std::string::npos);
}

TEST_F(BatchRun, NoBoundClientEndsAtOnceWithAMessage) {
  // The configuration names a module file that is not in the program folder.
  folder_.writeFile("Lumivex.ini", "client = MAIN, Absent.dlf\n");
  ProcessResult r = run({"-o", "out.qxr", "missing.jpg"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_LT(r.elapsed.count(), 2500);
  EXPECT_NE(r.err.find("client MAIN: module Absent.dlf could not be bound"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No client module could be bound; nothing can process " + in("missing.jpg")),
            std::string::npos)
      << r.err;
}

// Beside a client that binds, one that fails leaves only its own binding messages.
TEST_F(BatchRun, AClientThatFailsBesideOneThatBindsAddsNoSummaryLine) {
  folder_.copyIn(LV_APPTEST_MODULE, "AppTest.dlf");
  folder_.writeFile("Lumivex.ini", "client = MAIN, AppTest.dlf\nclient = OTHER, Missing.dlf\n");
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err.find("could not be bound"), std::string::npos) << r.err;
  EXPECT_NE(moduleLog().find("init MAIN"), std::string::npos);
}

TEST_F(BatchRun, AFileNameTooLongForAMessageEndsStartUp) {
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", std::string(300, 'x') + ".jpg"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File name too long: "), std::string::npos) << r.err;
  EXPECT_EQ(moduleLog().find("MAIN.FILE.LOAD"), std::string::npos);
}

TEST_F(BatchRun, AModuleWhoseInitFailsCountsAsUnbound) {
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"LV_APPTEST_MODE", "initfail"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Initialization failed!"), std::string::npos) << r.err;
}

TEST_F(BatchRun, TheWindowsTreePaneSettingsDoNotChangeABatchJob) {
  // The tree pane belongs to the main window, which a batch job never has: the job runs
  // exactly as it does without the pane.
  withTestModule();
  ProcessResult plain = run({"-o", "out.qxr", "img.jpg"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string plainLog = moduleLog();
  fs::remove(folder_.path() / "module.log");
  withTestModule("split screen = 1\nsplit width = 200\ndebug screen = 1\n");
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("Invalid QXR!"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, plain.out);
  EXPECT_NE(plainLog.find("MAIN.FILE.LOAD " + in("img.jpg")), std::string::npos) << plainLog;
  EXPECT_EQ(moduleLog(), plainLog);
}

TEST_F(BatchRun, ShippedConfigurationWithoutABindableEngineFailsClearly) {
  // The program folder as built: the program, its configuration and whatever engine
  // module exists. Until the engine hands out its module object it cannot be bound.
  fs::path bin = builtProgramFolder();
  folder_.copyIn(bin / "Lumivex.ini");
  ProcessResult r = folder_.run({"-o", "out.qxr", "missing.jpg"});
  EXPECT_FALSE(r.timedOut);
  EXPECT_LT(r.elapsed.count(), 2500);
  // The job cannot succeed, whether or not the engine binds: the image does not exist.
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_FALSE(r.err.empty());
  if (r.err.find("could not be bound") != std::string::npos) {
    EXPECT_NE(r.err.find("nothing can process " + in("missing.jpg")), std::string::npos) << r.err;
  }
}

TEST_F(BatchRun, TheShippedConfigurationKeepsTheTraceLevelOfTheProfile) {
  folder_.copyIn(builtProgramFolder() / "Lumivex.ini");
  ASSERT_TRUE(setProfileTrace(2));
  ProcessResult r = folder_.run({"-o", "out.qxr", "missing.jpg"});
  EXPECT_NE(r.status, 0);
  std::string text = folder_.readFile("trace_Lumivex.txt");
  // Traced to the end, past the configuration file.
  EXPECT_NE(text.find(":Lumivex:InitInstance of Vistrel\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":Lumivex:ExitInstance of Vistrel\n"), std::string::npos) << text;
}

TEST_F(BatchRun, TheModuleSectionOfTheProgramsConfigurationReachesTheBus) {
  // "MAIN.TRACE" switches the host's trace on, which then describes the system.
  withTestModule();
  folder_.writeFile("Lumivex.ini", "client = MAIN, AppTest.dlf\n[qxr]\nMAIN.TRACE = 1\n");
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = folder_.readFile("trace_Lumivex.txt");
  EXPECT_NE(text.find(":Lumivex:Version    : 1.0.0.0\n"), std::string::npos) << text;
  EXPECT_NE(moduleLog().find("MAIN.TRACE size=4\n"), std::string::npos) << moduleLog();
}

TEST_F(BatchRun, UnregisterRemovesTheProfileAndEndsStartUp) {
  withTestModule();
  {
    setenv("LUMIVEX_PROFILE", folder_.profilePath().c_str(), 1);
    lv::Profile profile("Lumivex");
    ASSERT_TRUE(profile.setString("Settings", "Language", "English"));
    unsetenv("LUMIVEX_PROFILE");
  }
  ASSERT_TRUE(fs::exists(folder_.profilePath()));
  ProcessResult r = run({"/UnregServer", "-o", "x.qxr", "a.jpg"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(folder_.profilePath()));
  EXPECT_NE(r.out.find("Settings removed: " + folder_.profilePath()), std::string::npos) << r.out;
  EXPECT_EQ(moduleLog(), "");
}

TEST_F(BatchRun, StartUpWritesTitleAndVersionIntoTheProfile) {
  withTestModule();
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"});
  ASSERT_EQ(r.status, 0) << r.err;
  setenv("LUMIVEX_PROFILE", folder_.profilePath().c_str(), 1);
  lv::Profile profile("Lumivex");
  std::optional<std::string> version = profile.getString("Settings", "Version");
  unsetenv("LUMIVEX_PROFILE");
  ASSERT_TRUE(version.has_value());
  EXPECT_TRUE(std::regex_match(*version, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << *version;
}

// The trace file's lines: "sss.mmm:Lumivex:" and the message.
std::vector<std::string> traceMessages(const std::string& text) {
  std::vector<std::string> messages;
  std::regex line(R"(^\d{3,}\.\d{3}:Lumivex:(.*)$)");
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    std::smatch m;
    if (std::regex_match(l, m, line)) messages.push_back(m[1]);
  }
  return messages;
}

TEST_F(BatchRun, TheProfileOfTheProgramsNameHoldsTheTraceLevelAndTheStartUpValues) {
  // The desktop's settings folder, not a test override: the trace level is read from,
  // and Title and Version are written into, the same file named after the program.
  withTestModule();
  fs::path config = folder_.path() / "config";
  fs::create_directories(config / "CORVANE");
  folder_.writeFile("config/CORVANE/Lumivex.ini", "[Settings]\n\"Trace\"=dword:00000001\n");
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"}, {{"LUMIVEX_PROFILE", ""}, {"XDG_CONFIG_HOME", config.string()}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(folder_.readFile("trace_Lumivex.txt").find(":Lumivex:InitInstance of Vistrel\n"), std::string::npos);
  std::string profile = folder_.readFile("config/CORVANE/Lumivex.ini");
  EXPECT_NE(profile.find("\"Title\"=\"Lumivex panorama stitcher and viewer\"\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("\"Trace\"=dword:00000001\n"), std::string::npos) << profile;
}

TEST_F(BatchRun, TraceLevelTwoFromTheProfileLogsStartUp) {
  withTestModule();
  ASSERT_TRUE(setProfileTrace(2));
  ProcessResult r = run({"-o", "out.qxr", "img.jpg"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text = folder_.readFile("trace_Lumivex.txt");
  ASSERT_TRUE(std::regex_search(text, std::regex(R"(^time \d+\nTrace "Lumivex"\n\n)"))) << text;
  std::vector<std::string> messages = traceMessages(text);
  ASSERT_GE(messages.size(), 5u) << text;
  EXPECT_EQ(messages[0], "InitInstance of Vistrel");
  EXPECT_TRUE(std::regex_match(messages[1], std::regex(R"(Version \d+\.\d+\.\d+\.\d+)"))) << messages[1];
  EXPECT_EQ(messages[2], "Number of monitors = 0");  // no display in batch mode
  EXPECT_TRUE(std::regex_match(messages[3], std::regex(R"(System memory = [1-9]\d*Mb)"))) << messages[3];
  EXPECT_EQ(messages.back(), "ExitInstance of Vistrel");
  // Every line after the header is one traced message.
  size_t lines = 0;
  for (char c : text.substr(text.find("\n\n") + 2)) lines += c == '\n';
  EXPECT_EQ(lines, messages.size()) << text;
}

}  // namespace
