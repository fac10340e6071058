#pragma once
// The stream interface: every addressable component of the system is a QXRStream
// registered in a slot of the bus under a name. The slot order of the virtual
// operations and the position of the bus pointer (first data member) are a binary
// contract between the program and its modules.
#include <cstdint>

#include "platform/msg.h"

class QXRManager;
using lv::MSG;

class QXRStream {
 public:
  // slot 0: deleting destructor (called by the bus only for streams it owns)
  virtual ~QXRStream() = default;
  // slot 1: 0 on success; parameter is the bus's init parameter (main frame handle, 0 in batch mode)
  virtual int init(char* name, int parameter) = 0;
  // slot 2: called before the stream leaves the bus
  virtual int close() = 0;
  // slot 3: non-zero = the window message is consumed
  virtual int systemMessage(MSG* message) = 0;
  // slot 4: called for every delivered message; the result is ignored
  virtual int handleMessage() = 0;
  // slot 5: the idle step; 0 = success, non-zero stops the cycle
  virtual int handleCycle() = 0;

  QXRManager* bus = nullptr;  // set by the bus before init
};

// A stream whose operations do nothing and succeed; the host's built-in streams derive from it.
class QXRClient : public QXRStream {
 public:
  int init(char*, int) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override { return 0; }
  int handleCycle() override { return 0; }
};

// A client that the scene stream animates once per rendered frame.
class QXRAnimatedClient : public QXRClient {
 public:
  // slot 6
  virtual int animate(float frameTime, int playState) = 0;
};

// What a module's GetQXRDesc returns. The module owns the descriptor and its object.
class ModuleDesc {
 public:
  virtual const char* name() = 0;         // slot 0
  virtual const char* description() = 0;  // slot 1
  virtual uint16_t version() = 0;         // slot 2
  virtual QXRStream* instance() = 0;      // slot 3
};

// The module entry point, exported as a C symbol.
extern "C" {
using GetQXRDescFn = ModuleDesc* (*)();
}
#define QXR_MODULE_ENTRY "GetQXRDesc"
