/*
 * Keeps bus messages as records of a path and payload bytes and replays them in order. A record
 * owns both heap arrays: copying duplicates them through copyText and setPayload, moving hands
 * them over, and clear() frees them. Replay writes a record's path before its bytes.
 */
#include "msglist.h"

#include <cstring>
#include <utility>

#include "bus.h"

namespace {
// Null and empty text both give nullptr, so a stored path is either null or at least one character
// long.
const char* copyText(const char* text) {
  if (!text || !*text) return nullptr;
  size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}
}  // namespace

MessageRecord::MessageRecord(const char* text) : path(copyText(text)) {}

MessageRecord::MessageRecord(const MessageRecord& other) : path(copyText(other.path)) {
  setPayload(other.payload, other.size);
}

MessageRecord& MessageRecord::operator=(const MessageRecord& other) {
  // Without this test, clear() would free the arrays that are about to be copied.
  if (this == &other) return *this;
  clear();
  path = copyText(other.path);
  setPayload(other.payload, other.size);
  return *this;
}

MessageRecord::MessageRecord(MessageRecord&& other) noexcept
    : path(std::exchange(other.path, nullptr)),
      size(std::exchange(other.size, 0)),
      payload(std::exchange(other.payload, nullptr)) {}

MessageRecord& MessageRecord::operator=(MessageRecord&& other) noexcept {
  if (this == &other) return *this;
  clear();
  path = std::exchange(other.path, nullptr);
  size = std::exchange(other.size, 0);
  payload = std::exchange(other.payload, nullptr);
  return *this;
}

MessageRecord::~MessageRecord() { clear(); }

void MessageRecord::clear() {
  delete[] path;
  delete[] payload;
  path = nullptr;
  payload = nullptr;
  size = 0;
}

// The old bytes are freed first, so data must not point into this record's own payload. Null data
// or a length below 1 leaves the payload empty.
void MessageRecord::setPayload(const void* data, int32_t length) {
  delete[] payload;
  payload = nullptr;
  size = 0;
  if (!data || length <= 0) return;
  payload = new uint8_t[static_cast<size_t>(length)];
  std::memcpy(payload, data, static_cast<size_t>(length));
  size = length;
}

MessageList::MessageList(const char* script) { parseScript(script); }

void MessageList::removeAll() { records.clear(); }

void MessageList::append(MessageRecord record) { records.push_back(std::move(record)); }

void MessageList::replay(QXRManager& bus) const {
  for (const MessageRecord& record : records) {
    bus.writePath(record.path ? record.path : "");
    bus.writeBytes(record.payload, record.size);
  }
}
