#pragma once
#include "bus.h"

// Runs a stream's code: the calling stream is the slot while it runs and, whatever the
// stream returns or throws, what it was before afterwards: the host at the top level, or
// the stream whose own call delivered or cycled the bus. Records removed meanwhile are
// freed once no stream code is running any more.
class QXRManager::StreamCall {
 public:
  StreamCall(QXRManager& bus, int slot) : bus_(bus), previous_(bus.callingStream_) {
    bus_.callingStream_ = slot;
    bus_.runningStreams_.push_back(bus_.streams_[slot]);
  }
  ~StreamCall() {
    bus_.callingStream_ = previous_;
    bus_.runningStreams_.pop_back();
    if (bus_.runningStreams_.empty() && !bus_.delivering_) bus_.flushRetired();
  }
  StreamCall(const StreamCall&) = delete;
  StreamCall& operator=(const StreamCall&) = delete;

 private:
  QXRManager& bus_;
  int previous_;
};

