#pragma once
#include "bus.h"

// Runs a stream's code: the calling stream is the slot while it runs and the host again
// afterwards, whatever the stream returns or throws; records removed meanwhile are
// freed once no stream code is running any more.
class QXRManager::StreamCall {
 public:
  StreamCall(QXRManager& bus, int slot) : bus_(bus) {
    bus_.callingStream_ = slot;
    ++bus_.streamCallDepth_;
  }
  ~StreamCall() {
    bus_.callingStream_ = 0;
    if (--bus_.streamCallDepth_ == 0 && !bus_.delivering_) bus_.flushRetired();
  }

 private:
  QXRManager& bus_;
};

