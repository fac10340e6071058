// The FILE stream through the real bus: saving messages as records, replaying files
// in cycles, the guards of a replay, containers, failed saves and the recent-file data.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/trace.h"
#include "filelib/vfile.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "scene/scenepaths.h"
#include "scene/tests/xqltestutil.h"

namespace {
using namespace xqltest;

// The profile of this test program lives in its own temporary file.
const bool profileChosen = [] {
  const char* root = std::getenv("LV_TEST_TMP");
  const std::string folder = std::string(root ? root : "/tmp") + "/filestream";
  std::filesystem::create_directories(folder);
  const std::string file = folder + "/profile.ini";
  std::filesystem::remove(file);
  setenv("LUMIVEX_PROFILE", file.c_str(), 1);
  return true;
}();

// The notices the stream showed, as "caption: text", with the stop icon marked.
std::vector<std::string> notices;
int recordNotice(const std::string& text, const std::string& caption, uint32_t type) {
  notices.push_back(caption + ": " + text + ((type & lv::MB_ICONSTOP) ? " (stop)" : ""));
  return lv::defaultAnswer(type);
}

class FileStreamTest : public FileStreamBus {
 protected:
  void SetUp() override {
    FileStreamBus::SetUp();
    notices.clear();
    lv::setNoticeHandler(&recordNotice);
  }
  void TearDown() override { lv::setNoticeHandler(nullptr); }
};

std::vector<uint8_t> intPayload(int32_t v) {
  std::vector<uint8_t> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

TEST_F(FileStreamTest, SavedMessagesNestAsTheSenderNestedThem) {
  const std::string path = tempFolder("nest") + "nest.xql";
  startSave(path);
  bus.writePath("MATERIAL.m");
  bus.writePath("MAPNAME");
  bus.writeString("a.jpg");
  bus.writePath("..MATERIAL.n");
  bus.writePath("NODE.a");  // opens a context below MATERIAL.n
  bus.writePath("TYPE");
  bus.writeString("DUMMY");
  bus.writePath("....LIGHT");  // shallower than the context the last message opened
  bus.writeInt(7);
  bus.writePath(":FILE.INFO.OBJECT");  // absolute, from the base
  bus.writeShort(2);
  closeSave();
  const std::vector<Record> records = parse(readFile(path));
  const std::vector<Record> expected = {
      {"MATERIAL.m", {}},  {"MAPNAME", stringPayload("a.jpg")}, {"..", {}},       {"MATERIAL.n", {}},
      {"NODE.a", {}},      {"TYPE", stringPayload("DUMMY")},    {"....", {}},     {"LIGHT", intPayload(7)},
      {"INFO.OBJECT", {2, 0}}};
  EXPECT_EQ(records, expected);

  // Replayed, every record lands where the sender addressed it.
  load(path);
  for (int i = 0; i < 3; ++i) cycle();
  const std::vector<std::string> want = {"DATA.CFG",          "DATA.MATERIAL.m", "DATA.MATERIAL.m.MAPNAME",
                                         "DATA.MATERIAL.n",   "DATA.MATERIAL.n.NODE.a",
                                         "DATA.MATERIAL.n.NODE.a.TYPE", "DATA.LIGHT", "DATA.INFO.OBJECT", "DATA.CFG"};
  EXPECT_EQ(receivedPaths(), want);
}

// Dots belong to the message that climbs out of a context; "CLOSE" adds none.
TEST_F(FileStreamTest, ASaveEndsWithItsLastRecordWhateverContextIsOpen) {
  const std::string path = tempFolder("open") + "open.xql";
  startSave(path);
  bus.writePath("NODE.b.LOCK");
  bus.writePath("POS");
  bus.writeChar(1);
  closeSave();
  EXPECT_EQ(parse(readFile(path)), (std::vector<Record>{{"NODE.b.LOCK", {}}, {"POS", {1}}}));
}

TEST_F(FileStreamTest, LoadAndMergeCommandsAreRecordsWhileSaving) {
  const std::string path = tempFolder("records") + "r.xql";
  startSave(path);
  bus.writePath("LOAD");
  bus.writeString("elsewhere");
  closeSave();
  EXPECT_EQ(file->state(), CFileInp::kIdle);
  EXPECT_EQ(parse(readFile(path)), (std::vector<Record>{{"LOAD", stringPayload("elsewhere")}}));
}

TEST_F(FileStreamTest, ReplaysAtMost101RecordsPerCycle) {
  std::vector<Record> records;
  for (int i = 0; i < 250; ++i) records.push_back({"R" + std::to_string(i), intPayload(i)});
  const std::string path = tempFolder("cycles") + "c.xql";
  writeFile(path, encode(records));
  load(path);
  ASSERT_EQ(file->state(), CFileInp::kLoading);
  EXPECT_EQ(cycle(), 101);
  EXPECT_EQ(cycle(), 101);
  EXPECT_EQ(cycle(), 48);
  EXPECT_EQ(cycle(), 0);
  const std::vector<std::string> paths = receivedPaths();
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[1], "DATA.R0");
  EXPECT_EQ(payloadOf("DATA.CFG"), stringPayload("START"));
  EXPECT_EQ(data->deliveries.back().path, "DATA.CFG");
  EXPECT_EQ(data->deliveries.back().payload, stringPayload("FINISH"));
}

TEST_F(FileStreamTest, ReplayKeepsACycleWithinItsByteBudget) {
  std::vector<Record> records;
  for (int i = 0; i < 5; ++i) records.push_back({"BIG" + std::to_string(i), std::vector<uint8_t>(200000, uint8_t(i))});
  const std::string path = tempFolder("budget") + "b.xql";
  writeFile(path, encode(records));
  load(path);
  EXPECT_EQ(cycle(), 2);
  EXPECT_EQ(cycle(), 2);
  EXPECT_EQ(cycle(), 1);
  ASSERT_EQ(receivedCount(), 5u);
  EXPECT_EQ(payloadOf("DATA.BIG4"), std::vector<uint8_t>(200000, 4));
}

TEST_F(FileStreamTest, ARecordWaitsWhileTheRingHasNoRoomForIt) {
  const std::string path = tempFolder("room") + "r.xql";
  writeFile(path, encode({{"BIG", std::vector<uint8_t>(400000, 7)}, {"AFTER", intPayload(1)}}));
  load(path);
  // Another stream's large message still waits in the ring when the cycle starts.
  const std::vector<uint8_t> fill(700000, 1);
  bus.writePath(":ELSEWHERE.FILL");
  ASSERT_EQ(bus.writeBytes(fill.data(), static_cast<int>(fill.size())), 0);
  EXPECT_EQ(cycle(), 0);
  EXPECT_EQ(file->state(), CFileInp::kLoading);
  EXPECT_EQ(receivedPaths(), std::vector<std::string>{"DATA.CFG"});  // no "FINISH": nothing was lost
  EXPECT_EQ(cycle(), 2);
  EXPECT_EQ(payloadOf("DATA.BIG"), std::vector<uint8_t>(400000, 7));
  EXPECT_EQ(payloadOf("DATA.CFG", 1), stringPayload("FINISH"));
}

TEST_F(FileStreamTest, ReplayedRecordsCannotLeaveTheReceiversPath) {
  const std::vector<Record> records = {
      {":MAIN.EXIT", intPayload(0)},        {"..FILE.SAVE", stringPayload("/tmp/x")},
      {"NODE.a", {}},                       {"..X", intPayload(1)},
      {"...Y", intPayload(2)},              {".:MAIN.EXIT", intPayload(3)},
      {".", {}},                            {"Z", intPayload(4)}};
  const std::string path = tempFolder("guard") + "g.xql";
  writeFile(path, encode(records));
  load(path);
  cycle();
  std::vector<std::string> got;
  for (const std::string& p : receivedPaths())
    if (p != "DATA.CFG") got.push_back(p);
  // "..X" climbs exactly to the base; "...Y" would climb above it; "." at the base too.
  EXPECT_EQ(got, (std::vector<std::string>{"DATA.NODE.a", "DATA.X", "DATA.Z"}));
  EXPECT_EQ(file->state(), CFileInp::kLoading);  // never saving: "FILE.SAVE" did not arrive
}

struct Damage {
  const char* name;
  std::string tail;  // bytes after one good record
  std::string notice;
};

TEST_F(FileStreamTest, DamagedStreamsStillFinishAfterWhatWasGood) {
  const std::string good = encode({{"OK", intPayload(1)}});
  const int32_t negative = -5, huge = 0x200000;
  const std::vector<Damage> cases = {
      {"none", "", ""},
      {"cut tag", std::string("\x05" "AB", 3), "tag AB size 0"},
      {"cut size", std::string("\x01" "A" "\x04\x00", 4), "tag A size 0"},
      {"negative size", std::string("\x01" "A", 2) + std::string(reinterpret_cast<const char*>(&negative), 4),
       "tag A size -5"},
      {"cut payload", std::string("\x01" "A" "\x08\x00\x00\x00" "1234", 10), "tag A size 8"},
      {"larger than the ring", std::string("\x01" "A", 2) + std::string(reinterpret_cast<const char*>(&huge), 4) +
                                   std::string(static_cast<size_t>(huge), 'x'), "tag A size 2097152"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    data->deliveries.clear();
    notices.clear();
    const std::string path = tempFolder("damage") + "d.xql";
    writeFile(path, good + c.tail);
    load(path);
    cycle();
    EXPECT_EQ(receivedPaths(), (std::vector<std::string>{"DATA.CFG", "DATA.OK", "DATA.CFG"}));
    EXPECT_EQ(data->deliveries.back().payload, stringPayload("FINISH"));
    EXPECT_EQ(cycle(), 0);  // the file is closed; the importer's CLOSE ends the loading state
    if (c.notice.empty())
      EXPECT_EQ(notices, std::vector<std::string>{});
    else
      EXPECT_EQ(notices, std::vector<std::string>{"ERROR: Invalid Input Data Format! " + c.notice + " (stop)"});
  }
}

TEST_F(FileStreamTest, ZipContainerAndFolderContainerReplayTheirMainStream) {
  const std::string folder = tempFolder("containers");
  startSave(folder + "pano.qxr\\main.xql");  // no such folder: a zip archive
  bus.writePath("INFO.TRACK");
  bus.writeShort(5);
  closeSave();
  ASSERT_TRUE(std::filesystem::is_regular_file(folder + "pano.qxr"));
  EXPECT_EQ(readFile(folder + "pano.qxr").substr(0, 4), std::string("PK\x03\x04", 4));
  load(folder + "pano");  // without extension: ".qxr" is added
  EXPECT_EQ(sceneFolder, folder + "pano.qxr\\");
  EXPECT_EQ(sceneFileName, "pano.qxr");
  cycle();
  EXPECT_EQ(receivedPaths()[1], "DATA.INFO.TRACK");

  data->deliveries.clear();
  std::filesystem::create_directories(folder + "dir.qxr");
  startSave(folder + "dir.qxr\\main.xql");  // an existing folder: a plain file in it
  bus.writePath("INFO.TRACK");
  bus.writeShort(6);
  closeSave();
  ASSERT_TRUE(std::filesystem::is_regular_file(folder + "dir.qxr/main.xql"));
  load(folder + "dir.qxr");
  cycle();
  ASSERT_GE(receivedPaths().size(), 2u);
  EXPECT_EQ(receivedPaths()[1], "DATA.INFO.TRACK");
  EXPECT_EQ(payloadOf("DATA.INFO.TRACK"), (std::vector<uint8_t>{6, 0}));
}

TEST_F(FileStreamTest, AFileThatCannotBeOpenedSendsNoStart) {
  const std::string folder = tempFolder("missing");
  load(folder + "absent.xql");
  EXPECT_EQ(file->state(), CFileInp::kIdle);
  EXPECT_EQ(receivedPaths(), std::vector<std::string>{});
  // The path as it was given: upper-cased it would name another file.
  EXPECT_EQ(notices, std::vector<std::string>{"WARNING: Can't open file " + folder + "absent.xql"});
}

TEST_F(FileStreamTest, FilesThatCannotBeOpenedOrCreatedReportTheirCodes) {
  // A bus of the FILE stream alone, so the last result is the stream's own.
  QXRManager own;
  ASSERT_EQ(own.addStream("FILE", new CFileInp(), ""), 0);
  const std::string folder = tempFolder("codes");
  own.writePath(":FILE.LOAD");
  own.writeString((folder + "absent.xql").c_str());
  own.handleMessage();
  EXPECT_EQ(own.lastResult(), BUS_MALFORMED);
  own.writePath(":FILE.SAVE");
  own.writeString((folder + "no/such/folder/s.xql").c_str());
  own.handleMessage();
  EXPECT_EQ(own.lastResult(), BUS_CANNOT_CREATE);
}

TEST_F(FileStreamTest, AnUnfinishedSaveKeepsTheOldFile) {
  const std::string folder = tempFolder("keep");
  const std::string target = folder + "scene.xql";
  writeFile(target, "old content");
  startSave(target);
  bus.writePath("INFO.TRACK");
  bus.writeShort(1);
  startSave(folder + "other.xql");  // a new save before "CLOSE"
  deliver();
  EXPECT_EQ(readFile(target), "old content");

  startSave(target);
  bus.writePath("INFO.TRACK");
  bus.writeShort(1);
  deliver();
  bus.deleteStream("FILE");  // the program ends before the save closes
  EXPECT_EQ(readFile(target), "old content");
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "scene.xql") << entry.path();
}

TEST_F(FileStreamTest, ACompleteSaveReplacesTheFileAndAFailedCreateIsIgnored) {
  const std::string folder = tempFolder("replace");
  writeFile(folder + "s.xql", "old");
  startSave(folder + "s.xql");
  bus.writePath("INFO.TRACK");
  bus.writeShort(3);
  closeSave();
  EXPECT_EQ(parse(readFile(folder + "s.xql")), (std::vector<Record>{{"INFO.TRACK", {3, 0}}}));
  // A file that cannot be created leaves the stream idle; what follows is ignored.
  startSave(folder + "no/such/folder/s.xql");
  bus.writePath("INFO.TRACK");
  bus.writeShort(3);
  deliver();
  EXPECT_EQ(file->state(), CFileInp::kIdle);
  EXPECT_EQ(notices, std::vector<std::string>{"WARNING: Can't make file " + folder + "no/such/folder/s.xql"});
}

// A message whose path, joined from the record context, exceeds a tag's 255 characters
// is left out with a trace line; the rest of the scene is saved and no box appears.
// (Another sender's message between two of the host's resets the record context, so the
// host's next message needs its whole path as its tag.)
TEST_F(FileStreamTest, AMessageTooLongForATagIsSkippedAndTheSaveGoesOn) {
  const std::string path = tempFolder("longtag") + "l.xql";
  const std::string outer(200, 'A'), inner(100, 'B');
  data->onDelivery = [](RecordingStream& self, void*) {
    if (self.deliveries.back().path != "FILE." + std::string(200, 'A')) return;
    self.bus->writePath(":FILE.X");
    self.bus->writeInt(5);
  };
  startSave(path);
  bus.writePath(outer.c_str());
  deliver();
  bus.writePath(inner.c_str());  // FILE.A….B…: 301 characters below the context
  bus.writeInt(1);
  bus.writePath(".INFO.OBJECT");
  bus.writeShort(2);
  closeSave();
  data->onDelivery = nullptr;
  EXPECT_TRUE(notices.empty()) << notices.front();
  EXPECT_EQ(parse(readFile(path)),
            (std::vector<Record>{{outer, {}}, {".", {}}, {"X", intPayload(5)}, {"INFO.OBJECT", {2, 0}}}));
}

TEST_F(FileStreamTest, CloseSendsTheLastPathEvenWhenIdle) {
  bus.writePath(":FILE.CLOSE");
  bus.writeInt(1);
  deliver();
  const std::string folder = tempFolder("close");
  load(folder + "gone.xql");
  bus.writePath(":FILE.CLOSE");
  bus.writeInt(1);
  deliver();
  ASSERT_FALSE(data->deliveries.empty());
  EXPECT_EQ(data->deliveries.back().path, "MAIN.FILE.CLOSE");
  EXPECT_EQ(data->deliveries.back().payload, stringPayload(folder + "gone.xql"));
}

TEST_F(FileStreamTest, ASceneConfigurationSetsKeysButRunsNoCommands) {
  const std::string folder = tempFolder("config");
  writeFile(folder + "s.xql", encode({{"INFO.TRACK", {1, 0}}}));
  writeFile(folder + "s.ini", "scale unit = 2.5\n[qxr]\nMAIN.TRACE = 2\n");
  const float before = configSettings().scaleUnit;
  setConfigurationBus(&bus);
  load(folder + "s.xql");
  cycle();
  EXPECT_EQ(configSettings().scaleUnit, 2.5f);
  EXPECT_EQ(configurationBus(), &bus);
  for (const RecordedDelivery& d : data->deliveries) EXPECT_NE(d.path, "MAIN.TRACE");
  setConfigurationBus(nullptr);
  configSettings().scaleUnit = before;
}

// The trace lines a load and a save leave, read back from this program's trace file.
TEST_F(FileStreamTest, LoadAndSaveLeaveTheirTraceLines) {
  const std::string tracePath = lv::programFolder() + "trace_" + lv::programName() + ".txt";
  traceResetForTest();
  std::remove(tracePath.c_str());
  setTraceLevel(1);
  const std::string path = tempFolder("trace") + "t.xql";
  startSave(path);
  bus.writePath("MATERIAL.m");
  bus.writePath("MAPNAME");
  bus.writeString("a.jpg");
  closeSave();
  load(path);
  // A relative client is logged as it was given (delivery still nests under ":DATA").
  bus.writePath(":FILE.LOAD");
  bus.writeString(path.c_str());
  bus.writeString("DATA");
  deliver();
  setTraceLevel(0);
  traceResetForTest();
  const std::string text = readFile(tracePath);
  EXPECT_NE(text.find(":CFileInp: file " + path + "  client=DATA\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":--- write MATERIAL.m (0)\n"), std::string::npos) << text;
  EXPECT_NE(text.find(":--- write MAPNAME (6)\n"), std::string::npos);
  EXPECT_NE(text.find(":CFileInp: file " + path + "  client=:DATA\n"), std::string::npos);
}

class DocumentHost : public FileStreamHost {
 public:
  void showLoadStatus(const std::string& text) override { status.push_back(text); }
  void removeLoadStatus() override { status.push_back("removed"); }
  std::vector<std::string> status;
  CDskTbl* documentTable() override { return &table; }
  bool registerDocumentPath(const std::string& path) override {
    registered.push_back(path);
    return true;
  }
  CDskTbl table;
  std::vector<std::string> registered;
};

TEST_F(FileStreamTest, LoadFreesTheDocumentsTableAndMergeKeepsIt) {
  DocumentHost host;
  setFileStreamHost(&host);
  const std::string path = tempFolder("document") + "s.xql";
  writeFile(path, encode({{"INFO.TRACK", {1, 0}}}));
  host.table.Create(8, 8);
  host.table.Add(1, 4, kDskIdPairs);
  load(path, "MERGE");
  EXPECT_EQ(host.table.descriptorCount(), 1);
  EXPECT_EQ(payloadOf("DATA.CFG"), stringPayload("MERGE"));
  load(path, "LOAD");
  EXPECT_EQ(host.table.descriptorCount(), 0);
  bus.writePath(":FILE.CLOSE");
  bus.writeInt(1);
  deliver();
  setFileStreamHost(nullptr);
  // Each load shows its status; "CLOSE" removes it.
  const std::string shown = "Loading " + path + "...";
  EXPECT_EQ(host.status, (std::vector<std::string>{shown, shown, "removed"}));
}

void registerFile(QXRManager& bus, const std::string& name, const std::vector<std::string>& strings) {
  bus.writePath(":FILE.REGISTER");
  bus.writeString(name.c_str());
  for (const std::string& s : strings) bus.writeString(s.c_str());
  bus.writeString("");
}

TEST_F(FileStreamTest, RegisterKeepsDataOnlyForFilesInTheRecentList) {
  lv::Profile& profile = lv::appProfile();
  profile.removeSection("Recent File List");
  profile.removeSection("Recent File Data");
  profile.setString("Recent File List", "File1", "/p/a.qxp");
  profile.setString("Recent File List", "File2", "/p/c.qxp");
  profile.setString("Recent File List", "File9", "/p/e.qxp");   // the last of the nine
  profile.setString("Recent File List", "File10", "/p/f.qxp");  // not in the framework's list
  registerFile(bus, "/p/a.qxp", {"img1.jpg", "img2.jpg"});
  registerFile(bus, "/p/b.qxp", {"x"});  // no document (batch mode) and not in the list
  std::vector<std::string> many;
  for (int i = 0; i < 120; ++i) many.push_back(std::to_string(i));
  registerFile(bus, "/p/c.qxp", many);
  registerFile(bus, "/p/e.qxp", {"nine"});
  registerFile(bus, "/p/f.qxp", {"ten"});
  registerFile(bus, "", {"ignored"});
  deliver();
  EXPECT_EQ(profile.getProfileString("Recent File Data", "/p/a.qxp"), "img1.jpg,img2.jpg");
  EXPECT_EQ(profile.getProfileString("Recent File Data", "/p/b.qxp", "none"), "none");
  EXPECT_EQ(profile.getProfileString("Recent File Data", "/p/e.qxp"), "nine");
  EXPECT_EQ(profile.getProfileString("Recent File Data", "/p/f.qxp", "none"), "none");
  std::string joined;
  for (int i = 0; i < 100; ++i) joined += (i ? "," : "") + std::to_string(i);
  EXPECT_EQ(profile.getProfileString("Recent File Data", "/p/c.qxp"), joined);
}

TEST_F(FileStreamTest, RegisterHandsTheNameToTheDocument) {
  DocumentHost host;
  setFileStreamHost(&host);
  registerFile(bus, "/p/d.qxp", {"v"});
  deliver();
  setFileStreamHost(nullptr);
  EXPECT_EQ(host.registered, std::vector<std::string>{"/p/d.qxp"});
}

}  // namespace
