// Extension records: writing them into a table and replaying them to the bus, which a
// scene file or the clipboard may not use to reach the host's own streams.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bus.h"
#include "include/littleendian.h"
#include "scene/dsktbl.h"
#include "scene/qxrext.h"

namespace {

// Records every message of its name: path and payload size.
class Recorder : public QXRClient {
 public:
  // Keeps a reference to the caller's list, which must outlive every message handled.
  Recorder(const char* name, std::vector<std::string>& seen) : name_(name), seen_(seen) {}
  int handleMessage() override {
    // Compares by content and case with the first path component, leaving messages for other
    // streams unrecorded.
    if (name_ != bus->currentPath->getComponent(0, 1)) return 0;
    std::string path;
    // Joins the components with dots and without a leading colon, so a replayed :DATA.EMPTY is
    // listed as "DATA.EMPTY 0".
    for (int i = 0; i < bus->currentPath->count(); ++i) path += std::string(i ? "." : "") + bus->currentPath->getComponent(i, 1);
    seen_.push_back(path + " " + std::to_string(bus->messageSize()));
    return 0;
  }

 private:
  std::string name_;
  std::vector<std::string>& seen_;
};

// Writes records through ext and replays them through a second CQXRExt. The two share just the
// table and the static bus, so a replay depends on the bytes stored in the extension block.
class Extension : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    bus.addStream("DATA", new Recorder("DATA", seen), "");
    // FILE, MAIN and TRACK have recorders too, so that a record wrongly let through to them would
    // show up in seen.
    bus.addStream("FILE", new Recorder("FILE", seen), "");
    bus.addStream("MAIN", new Recorder("MAIN", seen), "");
    bus.addStream("TRACK", new Recorder("TRACK", seen), "");
    CQXRExt::SetBus(&bus);
    ext.Attach(&table);
  }
  // The bus pointer is static but the bus belongs to the fixture, so it must be cleared before the
  // fixture is destroyed.
  void TearDown() override { CQXRExt::SetBus(nullptr); }

  std::vector<std::string> replay() {
    CQXRExt reader;
    reader.Attach(&table);
    reader.Replay();
    // Pumps the bus until it reports nothing to do. The limit of 8 rounds keeps a bus that never
    // falls idle from hanging the test.
    for (int i = 0; i < 8 && bus.handleMessage() != BUS_NOTHING; ++i) {
    }
    return seen;
  }
  // Looks the slot up on every call, so the pointer is to the block the slot holds at that moment.
  uint8_t* block() { return table.Block(table.slotIndex(kSlotExtension)); }

  CDskTbl table;
  QXRManager bus;
  // One list for all recorders, which keeps the order of messages across streams. It grows until a
  // test clears it.
  std::vector<std::string> seen;
  CQXRExt ext;
};

TEST_F(Extension, RecordsGrowTheBlockInKilobytesAndReplayInOrder) {
  const std::vector<uint8_t> big(3000, 7);
  ASSERT_TRUE(ext.BeginRecord(":DATA.NODE.%s.POS", "box"));
  // The payload alone is larger than two kilobytes, so one Append must make room for several
  // units.
  ASSERT_TRUE(ext.Append(big.data(), big.size()));
  ASSERT_TRUE(ext.BeginRecord(":DATA.EMPTY"));
  ext.Finish();
  const DskDescriptor* d = table.Descriptor(table.slotIndex(kSlotExtension));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->type(), kDskExtension);
  EXPECT_EQ(d->bytes() % 1024, 0u);
  // The records take 1 + 18 + 4 + 3000 = 3023 and 1 + 11 + 4 = 16 bytes, 3039 together, which
  // needs three units of 1024.
  EXPECT_EQ(d->count(), 3u);
  // A record is a path length byte, the path, a 32-bit little-endian payload size and the payload.
  // The first path has 18 characters, so its size field is at 1 + 18.
  EXPECT_EQ(lv::getLe32(block() + 1 + 18), 3000u);
  EXPECT_EQ(replay(), (std::vector<std::string>{"DATA.NODE.box.POS 3000", "DATA.EMPTY 0"}));
}

TEST_F(Extension, OnlyAbsoluteSceneRecordsAreReplayed) {
  // What a crafted file or clipboard block could carry: the bus's and the host's own
  // streams, the module's commands, file loads and undo store, and paths that reach
  // "DATA" only relative to a record before them.
  const struct {
    const char* path;
    // Payloads containing zero bytes are built with an explicit length, as a plain literal would
    // end at the first zero.
    std::string payload;
  } records[] = {
      {":FILE.SAVE", std::string("\x08/tmp/x.q", 9)},
      {":SYS.WAIT", ""},
      {":MAIN.EXIT", std::string(4, '\0')},
      {":MAIN.BUTTON", std::string("\xf2\x80\0\0", 4)},
      {":MAIN.FILE.LOAD", std::string("\x06/tmp/a", 7)},
      {":TRACK.UNDO.SAVE", std::string(8, '\0')},
      {":DATA", ""},
      {"DATA.NODE.b.POS", std::string(36, '\0')},
      {":DATA.NODE.a.POS", std::string(36, '\0')},
      {".MAIN.BUTTON", std::string(4, '\0')},
      {":data.NODE.c.POS", std::string(36, '\0')},
      {":DATA.NODE.d.POS", std::string(36, '\0')},
  };
  for (const auto& r : records) {
    // The path goes in as an argument, so that it is never read as a format string.
    ASSERT_TRUE(ext.BeginRecord("%s", r.path));
    if (!r.payload.empty()) ASSERT_TRUE(ext.Append(r.payload.data(), r.payload.size()));
  }
  ext.Finish();
  // Only paths starting with exactly ":DATA." pass. Node d comes after several refused records,
  // which shows that a refused record is skipped and does not end the replay.
  EXPECT_EQ(replay(), (std::vector<std::string>{"DATA.NODE.a.POS 36", "DATA.NODE.d.POS 36"}));
}

TEST_F(Extension, RecordsRunningPastTheBlockEndTheReplay) {
  ext.BeginRecord(":DATA.A");
  ext.Append("abcd", 4);
  ext.BeginRecord(":DATA.B");
  ext.Append("efgh", 4);
  ext.Finish();
  const size_t second = 1 + 6 + 4 + 4;
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"a payload past the block", second + 1 + 6, 5000},
      {"a negative size", second + 1 + 6, 0x80000000u},
      {"a size no block holds", second + 1 + 6, 0x7FFFFFFFu},
      {"a path past the block", second, 0},
  };
  for (const Case& c : cases) {
    // seen still holds the previous case's messages.
    seen.clear();
    ext.Attach(&table);
    ext.BeginRecord(":DATA.A");
    ext.Append("abcd", 4);
    ext.BeginRecord(":DATA.B");
    ext.Append("efgh", 4);
    ext.Finish();
    if (c.value == 0) {
      // The last record's path length reaches to the block's end.
      std::memset(block() + second, 0xFF, table.Descriptor(table.slotIndex(kSlotExtension))->bytes() - second);
    } else {
      lv::putLe32(block() + c.at, c.value);
    }
    // The intact first record is still delivered: the replay sends what precedes the damage and
    // does not reject the whole block.
    EXPECT_EQ(replay(), (std::vector<std::string>{"DATA.A 4"})) << c.what;
  }
}

// The path length is stored in one byte, so 255 is the longest that fits.
TEST_F(Extension, PathsOver255BytesAreRefused) {
  EXPECT_FALSE(ext.BeginRecord("%s", std::string(256, 'x').c_str()));
  EXPECT_TRUE(ext.BeginRecord("%s", std::string(255, 'x').c_str()));
}

TEST_F(Extension, WithoutABusRecordsAreDropped) {
  // Undoes the SetBus call in SetUp. The fixture's own bus is still pumped by replay(), so an
  // empty list shows that nothing reached it.
  CQXRExt::SetBus(nullptr);
  ext.BeginRecord(":DATA.A");
  ext.Finish();
  EXPECT_TRUE(replay().empty());
}

}  // namespace
