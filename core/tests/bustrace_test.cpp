// The bus's trace lines, read back from the trace file in the program folder.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "busfixture.h"
#include "core/hostmain.h"
#include "core/trace.h"
#include "platform/paths.h"

namespace {

class BusTrace : public BusFixture {
 protected:
  void SetUp() override {
    traceResetForTest();
    std::remove(tracePath().c_str());
    setTraceLevel(3);
  }
  void TearDown() override {
    setTraceLevel(0);
    traceResetForTest();
  }
  static std::string tracePath() { return lv::programFolder() + "trace_" + lv::programName() + ".txt"; }
  static std::string traceText() {
    std::ifstream in(tracePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(BusTrace, CycledDeliveryAndWritesAreLogged) {
  addRecorder("REC");
  bus.writePath(":REC.ECHO");
  bus.writeInt(40);
  EXPECT_EQ(bus.handleMessage(), BUS_MALFORMED);
  std::string text = traceText();
  EXPECT_NE(text.find("QXRManager::ERROR handleMessage is cycled\n"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("QXRManager::writePath :REC.ECHO\t (REC)\n"), std::string::npos);
  EXPECT_NE(text.find("QXRManager::addStream      REC (id=1)\n"), std::string::npos);
}

TEST_F(BusTrace, RefusedTextLeavesATraceLine) {
  addRecorder("REC");
  bus.writePath(":REC.A");
  EXPECT_EQ(bus.writeString(std::string(300, 'x').c_str()), BUS_NO_ROOM);
  EXPECT_NE(traceText().find("QXRManager::writeString text of 300 bytes refused\n"), std::string::npos);
}

TEST_F(BusTrace, WaitBlocksLogCaptureAndReplay) {
  addRecorder("REC");
  bus.writePath(":SYS.WAIT");
  bus.writeString("W");
  bus.writePath(":REC.LATER");
  bus.writeInt(5);
  bus.handleMessage();
  bus.writePath(":SYS.EVENT");
  bus.writeString("W");
  bus.handleMessage();
  std::string text = traceText();
  EXPECT_NE(text.find("QXRManager::sysMessage WAIT  W size=0\n"), std::string::npos);
  EXPECT_NE(text.find("QXRManager::REC.LATER (4) ---> W\n"), std::string::npos);
  EXPECT_NE(text.find("QXRManager::sysMessage EVENT W\n"), std::string::npos);
  EXPECT_NE(text.find("QXRManager:::REC.LATER (4) <--- W\n"), std::string::npos);
}

TEST_F(BusTrace, MainTraceDescribesTheMachine) {
  setTraceLevel(0);
  bus.addStream("MAIN", new HostMainClient(), "");
  bus.writePath(":MAIN.TRACE");
  bus.writeInt(1);
  bus.handleMessage();
  EXPECT_EQ(traceLevel(), 1);
  std::string text = traceText();
  for (const char* line : {"Version    : ", "Windows    : ", "Precessors : ", "Memory     : total="})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("%NUMBER_OF_PROCESSORS%"), std::string::npos);
}

}  // namespace
