#pragma once
// Bounded reading of the payload being delivered. The importer never trusts a count
// in a message: before it allocates or loops it asks whether the payload still holds
// the bytes that the count promises, so a truncated or oversized message is refused
// instead of being read past its end or turned into a huge allocation.
#include <cstdint>
#include <cstring>

#include "bus.h"

class PayloadReader {
 public:
  explicit PayloadReader(QXRManager& bus) : bus_(bus), left_(bus.messageSize()) {
    if (left_ < 0) left_ = 0;
  }

  int left() const { return left_; }
  // True when at least bytes more bytes are left (bytes may be computed from a count).
  bool holds(int64_t bytes) const { return bytes >= 0 && bytes <= left_; }

  int readChar() { return take(1) ? bus_.readChar() : 0; }
  int readShort() { return take(2) ? bus_.readShort() : 0; }
  int readInt() { return take(4) ? bus_.readInt() : 0; }
  float readFloat() { return take(4) ? bus_.readFloat() : 0.0f; }
  void readBytes(void* destination, int length) {
    std::memset(destination, 0, static_cast<size_t>(length));
    if (length > 0 && take(length)) bus_.readBytes(destination, length);
  }

  // The bus's string form: an 8-bit length, then that many bytes. The text lands in
  // a buffer of 256 bytes and is terminated; a length beyond the payload reads what
  // is left.
  const char* readName() {
    std::memset(name_, 0, sizeof name_);
    int length = readChar();
    if (length > left_) length = left_;
    if (length > 0) readBytes(name_, length);
    return name_;
  }

 private:
  bool take(int bytes) {
    if (bytes > left_) {
      left_ = 0;
      return false;
    }
    left_ -= bytes;
    return true;
  }

  QXRManager& bus_;
  int left_;
  char name_[256];
};
