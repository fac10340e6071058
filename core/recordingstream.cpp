/*
 * Copies each delivered message out of the bus into a list, then lets two command words in
 * messages to its own name write new traffic. The payload is read once, before any reaction, so
 * react() and the hook work from the recorded bytes.
 */
#include "core/recordingstream.h"

#include <cstdio>

#include "littleendian.h"

int RecordingStream::init(char* streamName, int parameter) {
  name = streamName ? streamName : "";
  initParameter = parameter;
  return 0;
}

int RecordingStream::handleMessage() {
  RecordedDelivery delivery;
  delivery.pass = bus->passNumber();
  delivery.slot = bus->callingStream();
  delivery.sender = bus->deliveredSender();
  delivery.path = bus->currentPath->getComponent(0, 3);
  delivery.payload.resize(static_cast<size_t>(bus->messageSize()));
  if (!delivery.payload.empty()) bus->readBytes(delivery.payload.data(), bus->messageSize());
  deliveries.push_back(delivery);
  react(delivery);
  if (onDelivery) onDelivery(*this, context);
  return 0;
}

void RecordingStream::react(const RecordedDelivery& delivery) {
  MessagePath& path = *bus->currentPath;
  if (name != path.getComponent(0, 1)) return;
  std::string word = path.getComponent(1, 1);
  const std::vector<uint8_t>& bytes = delivery.payload;
  if (word == "ECHO" && bytes.size() >= 4) {
    // A payload of 02 00 00 00 gives n = 2, so the next message carries 1 and the one after it 0,
    // which ends the chain.
    int32_t n = static_cast<int32_t>(lv::getLe32(bytes.data()));
    if (n <= 0) return;
    bus->writePath((":" + name + ".ECHO").c_str());
    bus->writeInt(n - 1);
  } else if (word == "SEND" && !bytes.empty() && bytes[0] + 1u <= bytes.size()) {
    // The first byte is the path's length. For 03 41 2e 42 05 the target is "A.B" and 5 - 1 - 3 =
    // 1 byte, the 05, is passed on.
    std::string target(reinterpret_cast<const char*>(bytes.data()) + 1, bytes[0]);
    bus->writePath(target.c_str());
    size_t rest = bytes.size() - 1 - bytes[0];
    if (rest) bus->writeBytes(bytes.data() + 1 + bytes[0], static_cast<int>(rest));
  }
}

std::string describeDelivery(const RecordedDelivery& delivery, const std::string& streamName) {
  // snprintf cuts an overlong stream name to fit, while the path is appended afterwards at full
  // length.
  char head[96];
  std::snprintf(head, sizeof head, "pass %d slot %d %s from %d ", delivery.pass, delivery.slot, streamName.c_str(),
                delivery.sender);
  std::string line = head + delivery.path + " [" + std::to_string(delivery.payload.size()) + "]";
  for (uint8_t byte : delivery.payload) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", byte);
    line += hex;
  }
  return line;
}
