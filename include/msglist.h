#pragma once
// Stored sequences of bus messages that can be written into the bus again later:
// the bus's wait blocks, the track player's undo and redo steps, and the module
// sections of configuration files (parsed from the text script form).
#include <cstdint>
#include <vector>

class QXRManager;

class MessageRecord {
 public:
  explicit MessageRecord(const char* path = nullptr);  // an empty text gives no path
  MessageRecord(const MessageRecord& other);
  MessageRecord& operator=(const MessageRecord& other);  // deep copy
  MessageRecord(MessageRecord&& other) noexcept;
  MessageRecord& operator=(MessageRecord&& other) noexcept;
  ~MessageRecord();

  void clear();
  void setPayload(const void* data, int32_t size);

  const char* path = nullptr;  // owned, terminated, or null
  int32_t size = 0;            // payload length in bytes
  uint8_t* payload = nullptr;  // owned, or null
};

class MessageList {
 public:
  explicit MessageList(const char* script = nullptr);
  void parseScript(const char* script);  // appends the script's messages
  void removeAll();
  void append(MessageRecord record);

  // Writes every record into the bus in order: writePath(path) then writeBytes(payload, size).
  // A record without a path is written with the empty path.
  void replay(QXRManager& bus) const;

  std::vector<MessageRecord> records;
};
