#pragma once
// The bus's byte queue: closed messages wait between the read position and the pass
// end, the open message grows at the write position. Writers may fill the ring up to
// the commit point, the oldest byte the reader still needs.
#include <cstdint>
#include <string>

struct MessageRing {
  static constexpr int32_t kDefaultCapacity = 0x100000;
  // Every accepted write leaves this much room, so the next length field always fits.
  static constexpr int32_t kLengthField = 4;

  explicit MessageRing(int32_t capacity = kDefaultCapacity);
  MessageRing(const MessageRing&) = delete;
  MessageRing& operator=(const MessageRing&) = delete;
  ~MessageRing();

  std::string name;
  uint8_t* buffer;
  int32_t capacity;
  int32_t writePos = 0;
  int32_t readPos = 0;
  int32_t openStart = 0;  // the open message's length field
  int32_t passEnd = 0;
  int32_t commit = 0;
  int32_t readLimit = 0;
  int32_t openBytes = 0;  // bytes written after the open message's length field

  // Folds a position that ran past the end back into the buffer. Callers only ever
  // advance by at most one capacity from a valid position.
  int32_t wrap(int64_t position) const {
    return static_cast<int32_t>(position >= capacity ? position - capacity : position);
  }
  int32_t freeSpace() const;
  // Bytes between from and to going forward (to == from: none).
  int32_t distance(int32_t from, int32_t to) const;

  // Appends to the open message; refused whole (BUS_NO_ROOM) unless the next length
  // field still fits afterwards.
  int write(const void* data, int32_t length);
  // Closes the open message by filling in its length field and reserves the next one.
  int endMessage();
  // Reads from the payload below the read limit (null destination skips).
  int read(void* destination, int32_t length);
  int32_t available() const { return distance(readPos, readLimit); }

  // Copies bytes at a position without touching any cursor (wrapping).
  void copyOut(int32_t position, void* destination, int32_t length) const;
  void copyIn(int32_t position, const void* data, int32_t length);
};
