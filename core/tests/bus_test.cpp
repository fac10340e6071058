// RecordedDelivery in passes, senders, path nesting, the cycle limit and the "SYS" messages.
#include <cstring>

#include "busfixture.h"

namespace {

TEST_F(BusFixture, CurrentPathIsTheFirstDataMember) {
  auto* base = reinterpret_cast<char*>(&bus);
  EXPECT_EQ(reinterpret_cast<char*>(&bus.currentPath) - base, static_cast<std::ptrdiff_t>(sizeof(void*)));
  RecordingStream stream;
  EXPECT_EQ(reinterpret_cast<char*>(&stream.bus) - reinterpret_cast<char*>(&stream),
            static_cast<std::ptrdiff_t>(sizeof(void*)));
}

TEST_F(BusFixture, EmptyQueueCallsNoStream) {
  RecordingStream* rec = addRecorder("REC");
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  EXPECT_TRUE(rec->deliveries.empty());
}

TEST_F(BusFixture, EveryStreamSeesEveryMessageInSlotOrder) {
  std::vector<int> order;
  RecordingStream* a = addRecorder("A");
  RecordingStream* b = addRecorder("B");
  auto note = [](RecordingStream& self, void* ctx) { static_cast<std::vector<int>*>(ctx)->push_back(self.deliveries.back().slot); };
  a->onDelivery = note;
  a->context = &order;
  b->onDelivery = note;
  b->context = &order;
  bus.writePath(":B.X");
  bus.writeInt(7);
  bus.writePath(":A.Y");
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  ASSERT_EQ(a->deliveries.size(), 2u);
  EXPECT_EQ(a->deliveries[0].path, "B.X");
  EXPECT_EQ(a->deliveries[0].payload, intBytes(7));
  EXPECT_EQ(a->deliveries[0].sender, 0);
  EXPECT_EQ(a->deliveries[1].path, "A.Y");
  EXPECT_TRUE(a->deliveries[1].payload.empty());
}

TEST_F(BusFixture, ValuesRoundTripInLittleEndian) {
  RecordingStream* rec = addRecorder("REC");
  struct Reader : QXRClient {
    int c = 0, s = 0, i = 0;
    float f = 0;
    std::string text, empty;
    int size = 0;
    int handleMessage() override {
      size = bus->messageSize();
      c = bus->readChar();
      s = bus->readShort();
      i = bus->readInt();
      f = bus->readFloat();
      text = bus->readString();
      empty = bus->readString();
      return 0;
    }
  };
  auto* reader = new Reader();
  bus.addStream("READER", reader, "");
  bus.writePath(":READER");
  EXPECT_EQ(bus.writeChar(0xfe), 0);
  EXPECT_EQ(bus.writeShort(-2), 0);
  EXPECT_EQ(bus.writeInt(0x12345678), 0);
  EXPECT_EQ(bus.writeFloat(1.5f), 0);
  EXPECT_EQ(bus.writeString("hello"), 0);
  EXPECT_EQ(bus.writeString(""), BUS_NOTHING);
  bus.handleMessage();
  EXPECT_EQ(reader->size, 1 + 2 + 4 + 4 + 6 + 1);
  EXPECT_EQ(reader->c, 0xfe);
  EXPECT_EQ(reader->s, -2);
  EXPECT_EQ(reader->i, 0x12345678);
  EXPECT_EQ(reader->f, 1.5f);
  EXPECT_EQ(reader->text, "hello");
  EXPECT_EQ(reader->empty, "");
  const std::vector<uint8_t> expected = {0xfe, 0xfe, 0xff, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0xc0, 0x3f,
                                         5,    'h',  'e',  'l',  'l',  'o',  0};
  EXPECT_EQ(rec->deliveries.at(0).payload, expected);
}

TEST_F(BusFixture, ReadsPastThePayloadGiveZeroAndNeverTheNextMessage) {
  struct Greedy : QXRClient {
    std::vector<int> values;
    int results[3] = {};
    int handleMessage() override {
      values.push_back(bus->readInt());
      values.push_back(bus->readInt());
      uint8_t b[4] = {1, 1, 1, 1};
      results[0] = bus->readBytes(b, 4);
      values.push_back(b[0]);
      return 0;
    }
  };
  auto* greedy = new Greedy();
  bus.addStream("G", greedy, "");
  bus.writePath(":G.A");
  bus.writeShort(5);  // two bytes: a readInt needs four
  bus.writePath(":G.B");
  bus.writeInt(99);
  bus.handleMessage();
  // First message: the short cannot make an int, what is left is consumed; then nothing.
  ASSERT_EQ(greedy->values.size(), 6u);
  EXPECT_EQ(greedy->values[0], 0);
  EXPECT_EQ(greedy->values[1], 0);
  EXPECT_EQ(greedy->values[2], 1);  // nothing copied
  EXPECT_EQ(greedy->values[3], 99);
  EXPECT_EQ(greedy->values[4], 0);
  EXPECT_EQ(greedy->results[0], BUS_NOTHING);
}

TEST_F(BusFixture, MessagesWrittenDuringAPassWaitForTheNext) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":REC.ECHO");
  bus.writeInt(2);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  ASSERT_EQ(rec->deliveries.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rec->deliveries[i].pass, i + 1);
  EXPECT_EQ(rec->deliveries[1].sender, 1);  // written by the stream that was calling
}

TEST_F(BusFixture, ThirtyFourthBusyPassEndsWithCycledAndKeepsTheRest) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":REC.ECHO");
  bus.writeInt(40);
  EXPECT_EQ(bus.handleMessage(), BUS_MALFORMED);
  EXPECT_EQ(rec->deliveries.size(), 34u);
  EXPECT_EQ(rec->deliveries.back().pass, 34);
  // What the 34th pass wrote is delivered by the next call.
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  ASSERT_EQ(rec->deliveries.size(), 41u);
  EXPECT_EQ(rec->deliveries[34].payload, intBytes(40 - 34));
  EXPECT_EQ(rec->deliveries.back().payload, intBytes(0));
}

TEST_F(BusFixture, RelativePathsNestUnderAMessageWithoutPayload) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath("MATERIAL.M1");
  bus.writePath("MAPNAME");
  bus.writeString("wood.jpg");
  bus.writePath("MAPNAME2");
  bus.writeInt(1);
  bus.writePath("..");
  bus.writePath("TOP");
  bus.writeInt(1);
  bus.handleMessage();
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"MATERIAL.M1", "MATERIAL.M1.MAPNAME", "MATERIAL.M1.MAPNAME2", "TOP"}));
  EXPECT_EQ(bus.streamCount(), 2);
}

TEST_F(BusFixture, ColonsAndDotsOnlyChangeTheSendersPath) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath("A.B.C");
  bus.writePath(".");
  bus.writePath("D");
  bus.writeInt(0);
  bus.writePath(":.X");
  bus.writeInt(0);
  bus.handleMessage();
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"A.B.C", "A.B.D", "X"}));
}

TEST_F(BusFixture, MalformedPathsDeliverWhatWasParsed) {
  RecordingStream* rec = addRecorder("REC");
  std::string seventeen = ":C1";
  for (int i = 2; i <= 17; ++i) seventeen += ".C" + std::to_string(i);
  bus.writePath(seventeen.c_str());
  bus.writeInt(0);
  bus.writePath(":A..B");
  bus.writeInt(0);
  bus.writePath(":..B");  // dots after a colon empty nothing further; "B" is delivered
  bus.writeInt(0);
  bus.handleMessage();
  ASSERT_EQ(rec->deliveries.size(), 3u);
  EXPECT_EQ(std::count(rec->deliveries[0].path.begin(), rec->deliveries[0].path.end(), '.'), 15);
  EXPECT_EQ(rec->deliveries[0].path.substr(rec->deliveries[0].path.size() - 4), ".C16");
  EXPECT_EQ(rec->deliveries[1].path, "A");
  EXPECT_EQ(rec->deliveries[2].path, "B");
}

TEST_F(BusFixture, MessageFromARemovedSenderIsSkipped) {
  RecordingStream* sender = addRecorder("S");
  RecordingStream* rec = addRecorder("REC");
  sender->onDelivery = [](RecordingStream& self, void*) {
    self.bus->writePath(":REC.FROM.S");
    self.bus->writeInt(1);
  };
  struct Remover : QXRClient {
    int handleMessage() override {
      if (std::string(bus->currentPath->getComponent(0, 1)) == "S") bus->deleteStream("S");
      return 0;
    }
  };
  bus.addStream("K", new Remover(), "");
  bus.writePath(":S.GO");
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  // S wrote in pass 1 and was removed later in the same pass: its message is skipped.
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"S.GO"}));
  EXPECT_EQ(bus.streamAt(1), nullptr);
}

TEST_F(BusFixture, WaitBlockHoldsMessagesUntilItsEvent) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":SYS.WAIT");
  bus.writeString("TRACK.CAM");
  bus.writePath(":REC.ONE");
  bus.writeInt(1);
  bus.writePath(":REC.GROUP");  // no payload: the next one nests under it
  bus.writePath("TWO");
  bus.writeInt(2);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"SYS.WAIT"}));
  EXPECT_EQ(bus.waitBlockCount(), 1);

  // The host's path is somewhere else when the event comes: the replay must not nest there.
  bus.writePath(":ELSEWHERE");
  bus.writePath(":SYS.EVENT");
  bus.writeString("TRACK.CAM");
  rec->deliveries.clear();
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"ELSEWHERE", "SYS.EVENT", "REC.ONE", "REC.GROUP", "REC.GROUP.TWO"}));
  EXPECT_EQ(rec->deliveries[2].pass, 2);
  EXPECT_EQ(rec->deliveries[2].sender, 0);
  EXPECT_EQ(rec->deliveries[2].payload, intBytes(1));
  EXPECT_EQ(rec->deliveries[4].payload, intBytes(2));
  EXPECT_EQ(bus.waitBlockCount(), 0);
}

TEST_F(BusFixture, WaitAndEventWithEmptyOrUnknownNamesDoNothing) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":SYS.WAIT");
  bus.writeString("");
  bus.writePath(":SYS.EVENT");
  bus.writeString("NOBODY");
  bus.writePath(":REC.SEEN");
  bus.handleMessage();
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"SYS.WAIT", "SYS.EVENT", "REC.SEEN"}));
  EXPECT_EQ(bus.waitBlockCount(), 0);
}

}  // namespace
