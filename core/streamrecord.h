#pragma once
// One slot of the bus's stream table: the stream's name, its type (empty: the bus owns
// the object; a module name or "DLR": someone else does), its path state and the
// library that supplied the object.
#include <string>

#include "bus.h"
#include "platform/dynlib.h"

class StreamRecord {
 public:
  StreamRecord() = default;
  StreamRecord(const StreamRecord&) = delete;
  StreamRecord& operator=(const StreamRecord&) = delete;
  ~StreamRecord() { close(); }

  // Closes the object (deleting it when the type is empty), frees the library, forgets both.
  int close();
  // The first half of close: the object only; the library stays until close.
  void closeObject();
  // As closeObject, but an owned object is deleted only by close: for an object whose
  // own code is still running.
  void closeObjectDeferringDelete();
  int attach(const char* streamName, QXRStream* stream, int parameter, QXRManager* bus);
  int load(const char* streamName, const char* moduleName, int parameter, QXRManager* bus);

  std::string name;
  std::string type;
  MessagePath path{16};
  QXRStream* object = nullptr;
  lv::LibraryHandle module = nullptr;

 private:
  QXRStream* pendingDelete_ = nullptr;
  template <class Step>
  void guarded(Step step);
  int initObject(const std::string& shownName, int parameter, QXRManager* bus);
};

// The file a module name stands for: the name itself when it has a dot, else name + ".dlf".
std::string moduleFileName(const std::string& moduleName);
