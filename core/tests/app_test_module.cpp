// A client module for the program's batch tests. It answers the start-up messages as
// the panorama engine would: it notes every "MAIN" message it receives (path and
// payload) in the file named by LV_APPTEST_LOG (and each "NETCTRL" message with its
// text, the network control's part), and after ":MAIN.FILE.LOAD", in its
// next idle cycle as the panorama engine works, it shows a status text and ends the
// program with ":MAIN.EXIT" 3000. Its close at shut-down is noted as "close".
// LV_APPTEST_MODE: "ok" (default), "fail" (reports a failed job), "initfail" (its init
// fails), "silent" (never exits; the test kills it), "save" (first saves one record
// through the host's "FILE" stream as the output path with ".xql"), "scenes" (first
// builds three small scenes through the host's importer, as the panorama engine does
// for each group of a batch run; each is handed back with ":MAIN.ATTACH").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bus.h"
#include "stream.h"

namespace {

std::string mode() {
  const char* m = std::getenv("LV_APPTEST_MODE");
  return m ? m : "ok";
}

void note(const std::string& line) {
  const char* log = std::getenv("LV_APPTEST_LOG");
  if (!log) return;
  if (std::FILE* f = std::fopen(log, "a")) {
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

class TestModule : public QXRClient {
 public:
  int init(char* name, int parameter) override {
    note(std::string("init ") + name + " " + std::to_string(parameter));
    return mode() == "initfail" ? 1 : 0;
  }

  int close() override {
    note("close");
    return 0;
  }

  // The answer comes from the idle cycle, so a run loop that stopped cycling the
  // streams (or delivering what they write there) would never end the job.
  int handleCycle() override {
    if (!loaded_) return 0;
    // Mode "cycles": a job of many idle steps, as a search is.
    if (mode() == "cycles" && ++cycles_ < kJobCycles) return 0;
    loaded_ = false;
    answerLoad();
    return 0;
  }

  int handleMessage() override {
    MessagePath* path = bus->currentPath;
    if (std::strcmp(path->getComponent(0, 1), "NETCTRL") == 0) {
      note(std::string(path->getComponent(0, 3)) + " " + bus->readString());
      return 0;
    }
    if (std::strcmp(path->getComponent(0, 1), "MAIN") != 0) return 0;
    std::string full = path->getComponent(0, 3);
    std::string what = path->getComponent(1, 1);
    std::string sub = path->getComponent(2, 1);
    if (what == "FILE" && (sub == "OUTPUT" || sub == "LOAD" || sub == "CLOSE")) {
      std::string text = bus->readString();
      if (sub == "OUTPUT") output_ = text;
      note(full + " " + text);
    } else if (what == "WINDOW" || what == "FILE") {
      int value = bus->readInt();
      note(full + " " + (sub == "MAIN" ? std::string(value != 0 ? "handle" : "null") : std::to_string(value)));
    } else if (what == "SHOW" || what == "EXIT") {
      return 0;  // our own answers
    } else {
      note(full + " size=" + std::to_string(bus->messageSize()));
    }
    if (what == "FILE" && sub == "LOAD") loaded_ = true;
    return 0;
  }

 private:
  static constexpr int kJobCycles = 400;
  int cycles_ = 0;

  void answerLoad() {
    std::string m = mode();
    if (m == "silent") return;
    if (m == "scenes") {
      for (int i = 0; i < 3; ++i) sendScene(i);
    }
    if (m == "save") {
      bus->writePath(":FILE.SAVE");
      bus->writeString((output_ + ".xql").c_str());
      bus->writePath(":FILE.NODE.NAME");
      bus->writeString("pano");
      bus->writePath(":FILE.CLOSE");
    }
    bus->writePath(":MAIN.SHOW.STATUS");
    bus->writeString(m == "fail" ? "Can't load images" : "File is stitched successfully!");
    bus->writePath(":MAIN.EXIT");
    bus->writeInt(3000);
    if (m == "fail") bus->writeInt(1);
  }

  // One node with a material: enough for the importer to build and hand over a table.
  void sendScene(int index) {
    std::string name = "Group" + std::to_string(index);
    bus->writePath(":DATA.CFG");
    bus->writeString("START");
    bus->writePath(":DATA.INFO.MATERIAL");
    bus->writeShort(1);
    bus->writeString("Paint");
    bus->writePath(":DATA.INFO.NODE");
    bus->writeShort(1);
    bus->writeString(name.c_str());
    bus->writePath(":DATA.CFG");
    bus->writeString("FINISH");
  }

  bool loaded_ = false;
  std::string output_;
};

class TestDesc : public ModuleDesc {
 public:
  const char* name() override { return "AppTest"; }
  const char* description() override { return "batch test module"; }
  uint16_t version() override { return 0x0100; }
  QXRStream* instance() override { return &module_; }

 private:
  TestModule module_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) ModuleDesc* GetQXRDesc() {
  static TestDesc desc;
  return &desc;
}
