// Module scripts of configuration files reach the bus after the file is read; those
// of a document's files cannot reach the sensitive vocabulary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bus.h"
#include "core/config.h"
#include "scratch.h"
#include "stream.h"

namespace fs = std::filesystem;

namespace {

// Notes every delivered path with its payload size.
class Recorder : public QXRClient {
 public:
  int handleMessage() override {
    seen.push_back(std::string(bus->currentPath->getComponent(0, 3)) + "/" + std::to_string(bus->messageSize()));
    if (std::string(bus->currentPath->getComponent(0, 3)) == "MAIN.TRACE") traceValue = bus->readInt();
    return 0;
  }
  std::vector<std::string> seen;
  int traceValue = -1;
};

class ConfigScript : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratchFolder("config_bus_test");
    recorder_ = new Recorder;
    ASSERT_EQ(bus_.addStream("REC", recorder_, ""), 0);
    setConfigurationBus(&bus_);
  }
  void TearDown() override {
    setConfigurationBus(nullptr);
    fs::remove_all(dir_);
  }
  std::vector<std::string> deliver(const std::string& text, ConfigOrigin origin, const char* extension = "ini") {
    std::ofstream(dir_ / "scene.ini", std::ios::binary) << text;
    EXPECT_EQ(readConfiguration((dir_ / "scene.qxr").string().c_str(), extension, origin), 1);
    while (bus_.handleMessage() == 0) {
    }
    return recorder_->seen;
  }
  fs::path dir_;
  QXRManager bus_;
  Recorder* recorder_ = nullptr;  // owned by the bus
};

TEST_F(ConfigScript, TheProgramsScriptReachesTheBusAfterTheFile) {
  std::vector<std::string> seen = deliver("activity = 1\n[qxr]\nMAIN.TRACE = 2\n", ConfigOrigin::Program);
  EXPECT_EQ(seen, (std::vector<std::string>{"MAIN.TRACE/4"}));
  EXPECT_EQ(recorder_->traceValue, 2);
}

TEST_F(ConfigScript, TheProgramsOwnScriptMayUseEveryPath) {
  std::vector<std::string> seen = deliver("[qxr]\nMAIN.EXIT = 0\nSYS.REDRAW = 1\n", ConfigOrigin::Program);
  EXPECT_EQ(seen, (std::vector<std::string>{"MAIN.EXIT/4", "SYS.REDRAW/4"}));
}

TEST_F(ConfigScript, ADocumentsScriptCannotReachSensitivePaths) {
  std::vector<std::string> seen = deliver(
      "[qxr]\n"
      "SYS.WAIT = \"hold\"\n"
      "FILE = \"SAVE\" \"/tmp/x\"\n"
      "MAIN.EXIT = 0\n"
      "main.exit = 0\n"
      "MAIN.FILE.OUTPUT = \"/tmp/out\"\n"
      "MAIN.FILE.LOAD = \"/tmp/in.jpg\"\n"
      "MAIN\n"              // opens a context without payload...
      "ATTACH = 77\n"       // ...so this is MAIN.ATTACH
      "WINDOW.MAIN = 5\n"   // and this MAIN.WINDOW.MAIN
      "SHOW.STATUS = \"hello\"\n"
      ":MAIN.TRACE = 3\n",
      ConfigOrigin::Document);
  EXPECT_EQ(seen, (std::vector<std::string>{"MAIN.FILE.LOAD/12", "MAIN/0", "MAIN.SHOW.STATUS/6", "MAIN.TRACE/4"}));
  EXPECT_EQ(recorder_->traceValue, 3);
}

TEST_F(ConfigScript, AnEmptyComponentDoesNotHideASensitivePath) {
  std::vector<std::string> seen = deliver("[qxr]\nSYS..WAIT = \"x\"\nMAIN.EXIT.\n", ConfigOrigin::Document);
  EXPECT_TRUE(seen.empty()) << seen.front();
}

TEST_F(ConfigScript, ADocumentsFilesAreFoundWhateverTheCaseOfTheirNames) {
  std::ofstream(dir_ / "Room.CFG", std::ios::binary) << "[qxr]\nMAIN.TRACE = 4\n";
  EXPECT_EQ(readConfiguration((dir_ / "room.qxr").string().c_str(), "cfg", ConfigOrigin::Document), 1);
  while (bus_.handleMessage() == 0) {
  }
  EXPECT_EQ(recorder_->traceValue, 4);
}

TEST_F(ConfigScript, AMissingFileSendsNothing) {
  EXPECT_EQ(readConfiguration((dir_ / "absent").string().c_str(), "cfg", ConfigOrigin::Document), 0);
  EXPECT_EQ(bus_.handleMessage(), static_cast<int>(BUS_NOTHING));
}

}  // namespace
