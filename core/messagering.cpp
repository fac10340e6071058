#include "core/messagering.h"

#include <cstring>

#include "bus.h"

MessageRing::MessageRing(int32_t size) : buffer(new uint8_t[size]()), capacity(size) {
  // The first message's length field is reserved from the start, so the first bytes
  // written never land where that field belongs.
  writePos = kLengthField;
}

MessageRing::~MessageRing() { delete[] buffer; }

int32_t MessageRing::distance(int32_t from, int32_t to) const {
  int32_t d = to - from;
  return d < 0 ? d + capacity : d;
}

int32_t MessageRing::freeSpace() const {
  int32_t d = commit - writePos;
  return d <= 0 ? d + capacity : d;
}

void MessageRing::copyOut(int32_t position, void* destination, int32_t length) const {
  int32_t first = capacity - position < length ? capacity - position : length;
  auto* out = static_cast<uint8_t*>(destination);
  std::memcpy(out, buffer + position, static_cast<size_t>(first));
  if (first < length) std::memcpy(out + first, buffer, static_cast<size_t>(length - first));
}

void MessageRing::copyIn(int32_t position, const void* data, int32_t length) {
  int32_t first = capacity - position < length ? capacity - position : length;
  const auto* in = static_cast<const uint8_t*>(data);
  std::memcpy(buffer + position, in, static_cast<size_t>(first));
  if (first < length) std::memcpy(buffer, in + first, static_cast<size_t>(length - first));
}

int MessageRing::write(const void* data, int32_t length) {
  if (length < 0 || length > capacity || length + kLengthField >= freeSpace()) return BUS_NO_ROOM;
  copyIn(writePos, data, length);
  writePos = wrap(int64_t{writePos} + length);
  openBytes += length;
  return BUS_OK;
}

int MessageRing::endMessage() {
  if (openBytes == 0) return BUS_OK;  // an empty open message keeps its field
  // Room for the new field is guaranteed by every accepted write.
  if (kLengthField >= freeSpace()) return BUS_NO_ROOM;
  uint8_t field[4] = {static_cast<uint8_t>(openBytes), static_cast<uint8_t>(openBytes >> 8),
                      static_cast<uint8_t>(openBytes >> 16), static_cast<uint8_t>(openBytes >> 24)};
  copyIn(openStart, field, 4);
  openStart = writePos;
  std::memset(field, 0, sizeof field);
  copyIn(writePos, field, 4);
  writePos = wrap(int64_t{writePos} + kLengthField);
  openBytes = 0;
  return BUS_OK;
}

int MessageRing::read(void* destination, int32_t length) {
  if (length > capacity) return BUS_NO_ROOM;
  int32_t left = available();
  if (left == 0) return BUS_NOTHING;
  if (length < 0) return BUS_NO_ROOM;
  if (left < length) {
    readPos = readLimit;  // what is left is consumed, nothing is copied
    return BUS_NO_ROOM;
  }
  if (destination) copyOut(readPos, destination, length);
  readPos = wrap(int64_t{readPos} + length);
  return BUS_OK;
}
