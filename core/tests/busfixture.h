#pragma once
// A bus with recording streams, and raw access to the ring for malformed messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bus.h"
#include "core/messagering.h"
#include "core/recordingstream.h"

class BusTestAccess {
 public:
  static MessageRing& ring(QXRManager& bus) { return *bus.ring_; }
  // Places bytes in the queue as closed messages, exactly as given.
  static void injectRaw(QXRManager& bus, const std::vector<uint8_t>& bytes) {
    bus.endMessage();
    MessageRing& r = *bus.ring_;
    r.copyIn(r.openStart, bytes.data(), static_cast<int32_t>(bytes.size()));
    r.writePos = r.wrap(int64_t{r.openStart} + static_cast<int64_t>(bytes.size()));
    r.openStart = r.writePos;
    uint8_t zero[4] = {};
    r.copyIn(r.writePos, zero, 4);
    r.writePos = r.wrap(int64_t{r.writePos} + 4);
    r.openBytes = 0;
  }
};

inline std::vector<uint8_t> intBytes(int32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

class BusFixture : public ::testing::Test {
 protected:
  // Adds an untyped recorder; the bus owns it.
  RecordingStream* addRecorder(const char* name) {
    auto* stream = new RecordingStream();
    EXPECT_EQ(bus.addStream(name, stream, ""), 0);
    return stream;
  }
  static std::vector<std::string> paths(const RecordingStream& s) {
    std::vector<std::string> out;
    for (const RecordedDelivery& d : s.deliveries) out.push_back(d.path);
    return out;
  }

  QXRManager bus;
};
