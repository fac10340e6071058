// Refused writes, a full ring, malformed messages in the queue, and the calling stream.
#include <cstring>

#include "busfixture.h"

namespace {

TEST_F(BusFixture, ValueWritesWithoutAnOpenPathAreRefused) {
  RecordingStream* rec = addRecorder("REC");
  EXPECT_EQ(bus.writeInt(5), BUS_NO_ROOM);
  bus.writePath(":REC.A");
  bus.handleMessage();  // closes the message: what follows has no path again
  EXPECT_EQ(bus.writeInt(6), BUS_NO_ROOM);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  ASSERT_EQ(rec->deliveries.size(), 1u);
  EXPECT_TRUE(rec->deliveries[0].payload.empty());
}

TEST_F(BusFixture, OverlongTextIsRefusedAndTheRestOfItsMessageToo) {
  RecordingStream* rec = addRecorder("REC");
  std::string text256(256, 'x');
  bus.writePath(":REC.A");
  EXPECT_EQ(bus.writeInt(1), 0);
  EXPECT_EQ(bus.writeString(text256.c_str()), BUS_NO_ROOM);
  EXPECT_EQ(bus.lastResult(), BUS_NO_ROOM);
  EXPECT_EQ(bus.writeChar(2), BUS_NO_ROOM);  // must not land where the text belonged
  bus.writePath(":REC.B");
  EXPECT_EQ(bus.writeString(std::string(255, 'y').c_str()), 0);
  bus.handleMessage();
  ASSERT_EQ(rec->deliveries.size(), 2u);
  EXPECT_EQ(rec->deliveries[0].payload, intBytes(1));
  EXPECT_EQ(rec->deliveries[1].payload.size(), 256u);
  EXPECT_EQ(rec->deliveries[1].payload[0], 255);
}

TEST_F(BusFixture, RefusedPathDropsTheWholeMessage) {
  RecordingStream* rec = addRecorder("REC");
  std::string longPath = ":REC." + std::string(260, 'P');
  EXPECT_EQ(bus.writePath(longPath.c_str()), BUS_NO_ROOM);
  EXPECT_EQ(bus.writeInt(1), BUS_NO_ROOM);
  bus.writePath(":REC.NEXT");
  bus.handleMessage();
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"REC.NEXT"}));
}

TEST_F(BusFixture, FirstLengthFieldIsReservedAtConstruction) {
  MessageRing& ring = BusTestAccess::ring(bus);
  EXPECT_EQ(ring.writePos, 4);
  EXPECT_EQ(ring.openStart, 0);
  bus.writePath(":A");
  bus.writeInt(7);
  bus.writePath("");  // closes it
  uint8_t header[11];
  ring.copyOut(0, header, 11);
  EXPECT_EQ(header[0], 4 + 1 + 2 + 4);
  EXPECT_EQ(header[4], 0);  // sender: the host
  EXPECT_EQ(header[8], 2);
  EXPECT_EQ(std::memcmp(header + 9, ":A", 2), 0);
}

TEST_F(BusFixture, FullRingRefusesWritesAndStillDelivers) {
  RecordingStream* rec = addRecorder("REC");
  std::vector<uint8_t> block(1000, 0xab);
  int written = 0;
  for (;;) {
    if (bus.writePath(":REC.FILL") != 0) break;
    if (bus.writeBytes(block.data(), 1000) != 0) break;
    ++written;
  }
  EXPECT_GT(written, 1000);
  EXPECT_EQ(bus.writeChar(1), BUS_NO_ROOM);  // after the refusal, nothing more of that message
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  EXPECT_GE(static_cast<int>(rec->deliveries.size()), written);
  for (size_t i = 0; i < static_cast<size_t>(written); ++i) ASSERT_EQ(rec->deliveries[i].payload, block) << i;
  // The ring is usable again, across its end.
  rec->deliveries.clear();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 600; ++i) {
      ASSERT_EQ(bus.writePath(":REC.AGAIN"), 0);
      ASSERT_EQ(bus.writeBytes(block.data(), 1000), 0);
    }
    EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  }
  EXPECT_EQ(rec->deliveries.size(), 1800u);
  EXPECT_EQ(rec->deliveries.back().payload, block);
}

TEST_F(BusFixture, RingRoomTellsWhatAMessageMayStillTake) {
  RecordingStream* rec = addRecorder("REC");
  EXPECT_EQ(bus.ringCapacity(), MessageRing::kDefaultCapacity);
  const int room = bus.ringFreeSpace();
  // A message costs 9 bytes of framing, its path and its payload, and must stay below the room.
  const std::string path = ":REC.B";
  const int largest = room - 1 - 9 - static_cast<int>(path.size());
  std::vector<uint8_t> block(static_cast<size_t>(largest) + 1, 0x5a);
  QXRManager other;
  ASSERT_EQ(other.writePath(path.c_str()), 0);
  EXPECT_EQ(other.writeBytes(block.data(), largest + 1), BUS_NO_ROOM);
  ASSERT_EQ(bus.writePath(path.c_str()), 0);
  EXPECT_EQ(bus.writeBytes(block.data(), largest), 0);
  EXPECT_EQ(bus.ringFreeSpace(), room - 5 - static_cast<int>(path.size()) - largest);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  ASSERT_EQ(rec->deliveries.size(), 1u);
  EXPECT_EQ(rec->deliveries[0].payload.size(), static_cast<size_t>(largest));
  EXPECT_EQ(bus.ringFreeSpace(), room);  // delivered messages give their room back
}

TEST_F(BusFixture, WritesDuringDeliveryNeverOverwriteTheUnreadQueue) {
  RecordingStream* rec = addRecorder("REC");
  // Every delivery writes two large messages: the ring fills while the pass is read.
  rec->onDelivery = [](RecordingStream& self, void*) {
    if (self.deliveries.back().path != "REC.Q") return;
    std::vector<uint8_t> big(200000, static_cast<uint8_t>(self.deliveries.size()));
    for (int i = 0; i < 2; ++i) {
      self.bus->writePath(":OTHER");
      self.bus->writeBytes(big.data(), static_cast<int>(big.size()));
    }
  };
  for (int i = 0; i < 4; ++i) {
    bus.writePath(":REC.Q");
    bus.writeInt(i);
  }
  bus.handleMessage();
  int seen = 0;
  for (const RecordedDelivery& d : rec->deliveries) {
    if (d.path == "REC.Q") {
      EXPECT_EQ(d.payload, intBytes(seen++));
    }
  }
  EXPECT_EQ(seen, 4);
  for (const RecordedDelivery& d : rec->deliveries) {
    if (d.path != "OTHER" || d.payload.empty()) continue;  // a refused write leaves the path alone
    ASSERT_EQ(d.payload.size(), 200000u);
    EXPECT_EQ(d.payload.front(), d.payload.back());
  }
}

struct Malformed {
  const char* name;
  std::vector<uint8_t> bytes;
};

class MalformedMessage : public BusFixture, public ::testing::WithParamInterface<Malformed> {};

// A broken message gives 0xf0000004 and never reads outside itself; the next call goes
// on with the message after it.
TEST_P(MalformedMessage, IsReportedAndTheReaderResynchronises) {
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":REC.BEFORE");
  bus.writeInt(1);
  BusTestAccess::injectRaw(bus, GetParam().bytes);
  bus.writePath(":REC.AFTER");
  bus.writeInt(2);
  int first = bus.handleMessage();
  EXPECT_EQ(first, BUS_MALFORMED);
  int second = bus.handleMessage();
  EXPECT_EQ(second, BUS_NOTHING);
  std::vector<std::string> seen = paths(*rec);
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen.front(), "REC.BEFORE");
  for (const RecordedDelivery& d : rec->deliveries) EXPECT_LE(d.payload.size(), 4u);
}

// message = length(4) sender(4) pathLength(1) path payload
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedMessage,
    ::testing::Values(Malformed{"shorterThanHeader", {3, 0, 0, 0, 0, 0, 0}},
                      Malformed{"pathBeyondMessage", {8, 0, 0, 0, 0, 0, 0, 0, 200, ':', 'R', 'E'}},
                      Malformed{"lengthBeyondRing", {0xff, 0xff, 0xff, 0, 0, 0, 0, 0, 1, 'X'}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusFixture, ResyncDeliversTheMessageRightAfterABrokenOne) {
  RecordingStream* rec = addRecorder("REC");
  BusTestAccess::injectRaw(bus, {8, 0, 0, 0, 0, 0, 0, 0, 200, ':', 'R', 'E'});
  bus.writePath(":REC.AFTER");
  bus.writeInt(2);
  EXPECT_EQ(bus.handleMessage(), BUS_MALFORMED);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  ASSERT_EQ(paths(*rec), (std::vector<std::string>{"REC.AFTER"}));
  EXPECT_EQ(rec->deliveries[0].payload, intBytes(2));
}

struct Failing : QXRClient {
  int handleMessage() override { return -7; }
  int handleCycle() override { return 0x55; }
};

TEST_F(BusFixture, CallingStreamIsTheHostAgainAfterEveryStreamCall) {
  bus.addStream("F", new Failing(), "");
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":X");
  bus.handleMessage();
  EXPECT_EQ(bus.callingStream(), 0);
  EXPECT_EQ(bus.handleCycle(), 0x55);
  EXPECT_EQ(bus.callingStream(), 0);
  bus.writePath(":REC.FROM.HOST");
  bus.handleMessage();
  ASSERT_FALSE(rec->deliveries.empty());
  EXPECT_EQ(rec->deliveries.back().path, "REC.FROM.HOST");
  EXPECT_EQ(rec->deliveries.back().sender, 0);
}

TEST_F(BusFixture, HandleCycleStopsAtTheFirstFailureAndKeepsTheMessageOpen) {
  struct Writer : QXRClient {
    int cycles = 0;
    int handleCycle() override {
      ++cycles;
      bus->writePath(":REC.CYCLE");
      return 0;
    }
  };
  auto* first = new Writer();
  bus.addStream("W", first, "");
  bus.addStream("F", new Failing(), "");
  auto* after = new Writer();
  bus.addStream("W2", after, "");
  RecordingStream* rec = addRecorder("REC");
  EXPECT_EQ(bus.handleCycle(), 0x55);
  EXPECT_EQ(first->cycles, 1);
  EXPECT_EQ(after->cycles, 0);
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);  // delivery closes it
  ASSERT_EQ(rec->deliveries.size(), 1u);
  EXPECT_EQ(rec->deliveries[0].sender, 1);
}

TEST_F(BusFixture, NestedDeliveryIsRefusedAndLeftToTheOuterCall) {
  struct Modal : QXRClient {
    int nested = 0;
    int handleMessage() override {
      if (std::string(bus->currentPath->getComponent(0, 1)) == "MODAL") nested = bus->handleMessage();
      return 0;
    }
  };
  auto* modal = new Modal();
  bus.addStream("M", modal, "");
  RecordingStream* rec = addRecorder("REC");
  bus.writePath(":MODAL");
  bus.writePath(":REC.AFTER");
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  EXPECT_EQ(modal->nested, BUS_NOTHING);
  EXPECT_EQ(paths(*rec), (std::vector<std::string>{"MODAL", "REC.AFTER"}));
}

TEST_F(BusFixture, SenderRemovedDuringItsOwnMessageIsFreedAfterTheDelivery) {
  struct Sender : QXRClient {
    int handleCycle() override {
      bus->writePath(":K.KILL");
      bus->writeInt(1);
      return 0;
    }
  };
  struct Killer : QXRClient {
    QXRStream* victim = nullptr;
    int handleMessage() override {
      if (std::string(bus->currentPath->getComponent(0, 1)) == "K") bus->deleteStream(victim);
      return 0;
    }
  };
  auto* sender = new Sender();
  bus.addStream("S", sender, "");
  auto* killer = new Killer();
  killer->victim = sender;
  bus.addStream("K", killer, "");
  RecordingStream* rec = addRecorder("REC");
  bus.handleCycle();
  EXPECT_EQ(bus.handleMessage(), BUS_NOTHING);
  // The recorder after the killer still read the sender's path (ASan checks the memory).
  ASSERT_EQ(paths(*rec), (std::vector<std::string>{"K.KILL"}));
  EXPECT_EQ(rec->deliveries[0].payload, intBytes(1));
  EXPECT_EQ(bus.streamAt(1), nullptr);
  // The freed slot is reused.
  addRecorder("NEW");
  EXPECT_EQ(std::string(bus.streamName(1)), "NEW");
}

TEST_F(BusFixture, StreamThatDeliversFromItsIdleStepStaysTheSender) {
  struct Opener : QXRClient {
    int handleCycle() override {
      bus->writePath(":REC.BEFORE");
      bus->handleMessage();  // a document opening a file delivers at once
      bus->writePath(":REC.AFTER");
      return 0;
    }
  };
  bus.addStream("O", new Opener(), "");
  RecordingStream* rec = addRecorder("REC");
  bus.handleCycle();
  bus.handleMessage();
  ASSERT_EQ(paths(*rec), (std::vector<std::string>{"REC.BEFORE", "REC.AFTER"}));
  EXPECT_EQ(rec->deliveries[0].sender, 1);
  EXPECT_EQ(rec->deliveries[1].sender, 1);
  EXPECT_EQ(bus.callingStream(), 0);
}

TEST_F(BusFixture, StreamMayRemoveItselfInItsIdleStep) {
  struct Leaver : QXRClient {
    int handleCycle() override {
      bus->deleteStream(this);
      bus->writePath(":REC.GONE");  // still running: the record is freed after the call
      return 0;
    }
  };
  bus.addStream("L", new Leaver(), "");
  RecordingStream* rec = addRecorder("REC");
  EXPECT_EQ(bus.handleCycle(), 0);
  EXPECT_EQ(bus.streamAt(1), nullptr);
  bus.handleMessage();
  EXPECT_TRUE(rec->deliveries.empty());  // its sender slot is empty by then
}

}  // namespace
