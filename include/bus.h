#pragma once
// The message bus. Components never call each other's handlers: they write messages
// (a dotted path and a payload of untagged values) into the bus, which delivers them
// later, in passes, to every registered stream. The fifteen virtual operations in
// their slot order and the first data member (the current path) are a binary
// contract with the modules, which call the host's bus through its table.
#include <cstdint>
#include <string>
#include <vector>

#include "stream.h"

// Result codes of bus operations (0 = done).
enum BusResult : int32_t {
  BUS_OK = 0,
  BUS_NOTHING = static_cast<int32_t>(0xf0000001),          // empty queue, nothing to read, zero-length write
  BUS_NO_ROOM = static_cast<int32_t>(0xf0000002),          // ring full, over-long read, > 16 components, text > 255
  BUS_MALFORMED = static_cast<int32_t>(0xf0000004),        // message shorter than its header; not settled after 34 passes
  BUS_CANNOT_CREATE = static_cast<int32_t>(0xf0000005),    // (streams) a file cannot be created
  BUS_EMPTY_COMPONENT = static_cast<int32_t>(0xf0000006),  // empty path component / unknown command
  BUS_NOT_FOUND = -1,                                      // a stream that cannot be found or bound
};

// The path state of one sender (16 components for every stream).
class MessagePath {
 public:
  explicit MessagePath(int capacity = 16);
  MessagePath(const MessagePath&) = delete;
  MessagePath& operator=(const MessagePath&) = delete;
  ~MessagePath();

  // Component lookup modes: 0 relative to the message's first component, 1 absolute,
  // 2 counted from the end (0 = last), 3 the rest of the path from index joined with "."
  // in one shared string that the next mode-3 call overwrites. Out of range: "".
  virtual const char* getComponent(int index, int mode);  // slot 0
  virtual int resolveIndex(int index, int mode);          // slot 1

  // Updates the components for a new message: 0, BUS_NO_ROOM or BUS_EMPTY_COMPONENT.
  int parse(const char* path);
  // Removes the last n components; n < 1 or n > count removes all.
  void pop(int n);

  int count() const { return count_; }
  int position() const { return position_; }
  int capacity() const { return capacity_; }

 private:
  int absoluteIndex(int index, int mode) const;

  std::string* components_;
  int capacity_;
  int count_ = 0;
  int position_ = 0;
  std::string joined_;
};

class MessageList;
class StreamRecord;
struct MessageRing;
struct waitBlock;

class QXRManager {
 public:
  QXRManager();
  QXRManager(const QXRManager&) = delete;
  QXRManager& operator=(const QXRManager&) = delete;

  // The fifteen operations that modules call, in contract order: they take table
  // entries 0 to 14, so nothing virtual may be declared before them.
  virtual int writeBytes(const void* data, int length);  // 0
  virtual int readBytes(void* destination, int length);  // 1 (null destination skips)
  virtual int writeChar(int value);                      // 2
  virtual int writeShort(int value);                     // 3
  virtual int writeInt(int value);                       // 4
  virtual int writeFloat(float value);                   // 5
  virtual int writeString(const char* text);             // 6 (at most 255 bytes)
  virtual int writePath(const char* path);               // 7 (closes the open message)
  virtual int readChar();                                // 8
  virtual int readShort();                               // 9
  virtual int readInt();                                 // 10
  virtual float readFloat();                             // 11
  virtual const char* readString();                      // 12 (valid until the next readString)
  virtual int messageSize();                             // 13 payload length being delivered
  virtual const char* emptyString();                     // 14
  // Behind the contract entries: modules never delete the bus.
  virtual ~QXRManager();

  // Host-only operations.
  int handleMessage();  // delivers what is queued; BUS_NOTHING is the normal end
  int handleCycle();    // every stream's idle step, then closes the open message

  int addStream(const char* name, QXRStream* object, const char* type);
  int addStream(const char* name, const char* module);
  int deleteStream(const char* name);       // -1 when nothing matches (an empty name too)
  int deleteStream(QXRStream* object);      // -1 when not registered (null too)
  void deleteAllStreams();                  // removes every stream of slot 1 and up
  int systemMessage(MSG* message);          // offers a dispatched window message; 1 when consumed
  void setInitParameter(int parameter) { initParameter_ = parameter; }

  // Inspection for the host and tests.
  int streamCount() const { return static_cast<int>(streams_.size()); }
  QXRStream* streamAt(int slot) const;
  const char* streamName(int slot) const;
  const char* streamType(int slot) const;
  int callingStream() const { return callingStream_; }
  int deliveredSender() const { return deliveredSender_; }
  int lastResult() const { return lastResult_; }
  int passNumber() const { return passNumber_; }  // 1-based pass of the current or last delivery
  int waitBlockCount() const { return static_cast<int>(waitBlocks_.size()); }

  // First data member after the table: modules read it directly.
  MessagePath* currentPath = nullptr;

 private:
  friend class BusTestAccess;
  class StreamCall;
  enum class OpenState { NoPath, Open, Refused };

  int sysMessage();
  int captureMessage();
  int endMessage();
  int deliverPasses();
  int deliverNext();
  void deliverToStreams();
  int refuseWrite(int result);
  int freeSlot();
  StreamRecord* recordAt(int slot) const;
  void removeSlot(int slot);
  void flushRetired();
  waitBlock* findWaitBlock(const char* name) const;
  void sysWait();
  void sysEvent();

  std::vector<StreamRecord*> streams_;
  int callingStream_ = 0;
  int deliveredSender_ = 0;
  int payloadLength_ = 0;
  MessageRing* ring_ = nullptr;
  int initParameter_ = 0;
  int lastResult_ = 0;
  char stringBuffer_[256] = {};
  std::vector<waitBlock*> waitBlocks_;
  waitBlock* currentWait_ = nullptr;

  OpenState openState_ = OpenState::NoPath;
  bool delivering_ = false;
  int passNumber_ = 0;
  // Records of the streams whose code runs now, innermost last.
  std::vector<StreamRecord*> runningStreams_;
  // Records removed while a stream call or delivery runs: their path may be the
  // current path and their library (or object) may hold the running code, so they are
  // freed once no stream code runs any more.
  std::vector<StreamRecord*> retired_;
};
