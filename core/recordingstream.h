#pragma once
// A stream that records every message delivered to it, whatever its name, for the
// developer tool and the tests: pass, receiving slot, sender, full path and payload.
// Messages addressed to it by name drive a small vocabulary that makes traffic:
//   <name>.ECHO int n      -> writes "<name>.ECHO" with n - 1 while n > 0 (one per pass)
//   <name>.SEND string p … -> writes the path p with the rest of the payload unchanged
#include <cstdint>
#include <string>
#include <vector>

#include "bus.h"

struct RecordedDelivery {
  int pass = 0;
  int slot = 0;
  int sender = 0;
  std::string path;
  std::vector<uint8_t> payload;
};

class RecordingStream : public QXRClient {
 public:
  int init(char* name, int parameter) override;
  int handleMessage() override;

  std::vector<RecordedDelivery> deliveries;
  std::string name;
  int initParameter = 0;
  // When set, called once per delivery after recording (the tests' hook for reactions).
  void (*onDelivery)(RecordingStream& self, void* context) = nullptr;
  void* context = nullptr;

 private:
  void react(const RecordedDelivery& delivery);
};

// "pass 2 slot 1 REC from 0 MAIN.TRACE [4] 02 00 00 00"
std::string describeDelivery(const RecordedDelivery& delivery, const std::string& streamName);
