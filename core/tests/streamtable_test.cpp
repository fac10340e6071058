// Adding and removing streams, ownership by type, module binding and window messages.
#include <cstring>

#include "busfixture.h"
#include "core/streamrecord.h"
#include "platform/dynlib.h"
#include "platform/notice.h"

namespace {

struct Probe : QXRClient {
  static inline int destroyed = 0;
  static inline int closed = 0;
  int initResult = 0;
  int consume = 0;
  int offered = 0;
  std::string initName;
  int initParameter = -1;
  ~Probe() override { ++destroyed; }
  int init(char* name, int parameter) override {
    initName = name;
    initParameter = parameter;
    return initResult;
  }
  int close() override {
    ++closed;
    return 0;
  }
  int systemMessage(MSG*) override {
    ++offered;
    return consume;
  }
};

class StreamTable : public BusFixture {
 protected:
  void SetUp() override {
    Probe::destroyed = Probe::closed = 0;
    lv::setNoticeHandler([](const std::string& text, const std::string&, uint32_t type) {
      notices().push_back(text);
      noticeTypes().push_back(type);
      return 1;
    });
    notices().clear();
    noticeTypes().clear();
  }
  void TearDown() override { lv::setNoticeHandler(nullptr); }
  static std::vector<std::string>& notices() {
    static std::vector<std::string> list;
    return list;
  }
  static std::vector<uint32_t>& noticeTypes() {
    static std::vector<uint32_t> list;
    return list;
  }
};

TEST_F(StreamTable, NullObjectIsRefusedAndTheTableUnchanged) {
  EXPECT_EQ(bus.addStream("X", static_cast<QXRStream*>(nullptr), ""), BUS_NOTHING);
  EXPECT_EQ(bus.streamCount(), 1);
}

TEST_F(StreamTable, AttachSetsBusAndCallsInitWithTheParameter) {
  bus.setInitParameter(77);
  auto* probe = new Probe();
  EXPECT_EQ(bus.addStream("P", probe, ""), 0);
  EXPECT_EQ(probe->bus, &bus);
  EXPECT_EQ(probe->initName, "P");
  EXPECT_EQ(probe->initParameter, 77);
}

TEST_F(StreamTable, FailedInitFreesTheSlotAndDeletesOnlyUntypedObjects) {
  auto* owned = new Probe();
  owned->initResult = 3;
  EXPECT_EQ(bus.addStream("BAD", owned, ""), BUS_NOT_FOUND);
  EXPECT_EQ(Probe::destroyed, 1);
  Probe typed;
  typed.initResult = 3;
  EXPECT_EQ(bus.addStream("BAD2", &typed, "DLR"), BUS_NOT_FOUND);
  EXPECT_EQ(Probe::destroyed, 1);
  EXPECT_EQ(bus.streamAt(1), nullptr);
  ASSERT_EQ(notices().size(), 2u);
  EXPECT_EQ(notices()[0], "BAD Initialization failed!");
  EXPECT_EQ(notices()[1], "BAD2 Initialization failed!");
  for (uint32_t type : noticeTypes()) EXPECT_EQ(type & 0xF0, lv::MB_ICONSTOP);
}

TEST_F(StreamTable, SlotsAreReusedAndRemovalByNameTakesTheLowestSlot) {
  bus.addStream("TRACK", new Probe(), "");
  bus.addStream("TRACK", new Probe(), "");
  bus.addStream("C", new Probe(), "");
  bus.addStream("D", new Probe(), "");
  EXPECT_EQ(bus.deleteStream("TRACK"), 0);
  EXPECT_EQ(bus.streamAt(1), nullptr);
  EXPECT_NE(bus.streamAt(2), nullptr);
  EXPECT_EQ(Probe::closed, 1);
  EXPECT_EQ(Probe::destroyed, 1);
  bus.addStream("E", new Probe(), "");
  EXPECT_STREQ(bus.streamName(1), "E");
  EXPECT_EQ(bus.streamCount(), 5);
  EXPECT_EQ(bus.deleteStream("track"), BUS_NOT_FOUND);  // names are case-sensitive
}

TEST_F(StreamTable, TypedObjectsAreOnlyClosed) {
  Probe engine;
  bus.addStream("RENDER", &engine, "DLR");
  EXPECT_STREQ(bus.streamType(1), "DLR");
  EXPECT_EQ(bus.deleteStream(&engine), 0);
  EXPECT_EQ(Probe::closed, 1);
  EXPECT_EQ(Probe::destroyed, 0);
}

TEST_F(StreamTable, EmptyNameOrNullObjectRemovesNothing) {
  bus.addStream("A", new Probe(), "");
  EXPECT_EQ(bus.deleteStream(""), BUS_NOT_FOUND);
  EXPECT_EQ(bus.deleteStream(static_cast<const char*>(nullptr)), BUS_NOT_FOUND);
  EXPECT_EQ(bus.deleteStream(static_cast<QXRStream*>(nullptr)), BUS_NOT_FOUND);
  EXPECT_NE(bus.streamAt(1), nullptr);
  Probe stranger;
  EXPECT_EQ(bus.deleteStream(&stranger), BUS_NOT_FOUND);
  bus.addStream("B", new Probe(), "");
  bus.deleteAllStreams();
  EXPECT_EQ(bus.streamAt(1), nullptr);
  EXPECT_EQ(bus.streamAt(2), nullptr);
  EXPECT_EQ(Probe::destroyed, 2);
}

TEST_F(StreamTable, ThrowingCloseIsCaughtAndRemovalGoesOn) {
  struct Thrower : QXRClient {
    int close() override { throw 1; }
  };
  bus.addStream("T", new Thrower(), "");
  bus.addStream("P", new Probe(), "");
  bus.deleteAllStreams();
  EXPECT_EQ(Probe::destroyed, 1);
}

TEST_F(StreamTable, DestructionClosesEveryStreamInSlotOrder) {
  static std::vector<std::string> order;
  order.clear();
  struct Named : QXRClient {
    std::string n;
    int init(char* name, int) override {
      n = name;
      return 0;
    }
    int close() override {
      order.push_back(n);
      return 0;
    }
  };
  {
    QXRManager local;
    local.addStream("A", new Named(), "");
    local.addStream("B", new Named(), "");
    local.addStream("C", new Named(), "");
    local.deleteStream("B");
    local.addStream("D", new Named(), "");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "D", "C"}));
}

TEST_F(StreamTable, SystemMessageStopsAtTheFirstConsumer) {
  auto* a = new Probe();
  auto* b = new Probe();
  auto* c = new Probe();
  b->consume = 1;
  bus.addStream("A", a, "");
  bus.addStream("B", b, "");
  bus.addStream("C", c, "");
  MSG msg{};
  msg.message = lv::WM_KEYDOWN;
  EXPECT_EQ(bus.systemMessage(&msg), 1);
  EXPECT_EQ(a->offered, 1);
  EXPECT_EQ(b->offered, 1);
  EXPECT_EQ(c->offered, 0);
  b->consume = 0;
  EXPECT_EQ(bus.systemMessage(&msg), 0);
  EXPECT_EQ(c->offered, 1);
}

TEST(ModuleFileName, AppendsTheExtensionOnlyWithoutADot) {
  EXPECT_EQ(moduleFileName("Lumivex"), "Lumivex.dlf");
  EXPECT_EQ(moduleFileName("engine.v2"), "engine.v2");
}

// The real module, loaded through the program's loader from the program folder.
TEST_F(StreamTable, ModuleIsBoundAndAnswersOverTheBus) {
  RecordingStream* rec = addRecorder("REC");
  ASSERT_EQ(bus.addStream("TESTER", "lvtestmod"), 0) << lv::lastLibraryError();
  EXPECT_STREQ(bus.streamType(2), "lvtestmod");
  bus.writePath(":TESTER");
  bus.writeInt(41);
  bus.handleMessage();
  ASSERT_EQ(paths(*rec), (std::vector<std::string>{"TESTER", "REPLY"}));
  const std::vector<uint8_t> expected = {6, 'T', 'E', 'S', 'T', 'E', 'R', 42, 0, 0, 0};
  EXPECT_EQ(rec->deliveries[1].payload, expected);
  EXPECT_EQ(rec->deliveries[1].sender, 2);
  // Removing closes the object, never deletes it, and unloads the library.
  EXPECT_EQ(bus.deleteStream("TESTER"), 0);
  EXPECT_EQ(bus.streamAt(2), nullptr);
}

TEST_F(StreamTable, ModuleNameWithADotIsLoadedAsIs) {
  EXPECT_EQ(bus.addStream("M2", "lvtestmod2.mod"), 0) << lv::lastLibraryError();
  EXPECT_EQ(bus.addStream("M3", "lvtestmod2"), BUS_NOT_FOUND);  // there is no lvtestmod2.dlf
  EXPECT_EQ(bus.streamAt(2), nullptr);
}

TEST_F(StreamTable, EmptyModuleNameMeansTheStreamsName) {
  EXPECT_EQ(bus.addStream("lvtestmod", ""), 0);
  EXPECT_STREQ(bus.streamType(1), "lvtestmod");
}

TEST_F(StreamTable, LibraryWithoutEntryPointIsNotAdded) {
  EXPECT_EQ(bus.addStream("NOPE", "lvnoentry"), BUS_NOT_FOUND);
  EXPECT_EQ(bus.streamAt(1), nullptr);
  EXPECT_EQ(bus.addStream("MISSING", "no_such_module"), BUS_NOT_FOUND);
}

TEST_F(StreamTable, ModuleWhoseInitFailsShowsTheFileName) {
  EXPECT_EQ(bus.addStream("FAIL", "lvtestmod"), BUS_NOT_FOUND);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0], "lvtestmod.dlf Initialization failed!");
  EXPECT_EQ(noticeTypes()[0] & 0xF0, lv::MB_ICONSTOP);
  EXPECT_EQ(bus.streamAt(1), nullptr);
}

}  // namespace
