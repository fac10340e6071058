// A small bus module for the tests: one stream object handed out by GetQXRDesc.
// init fails for the stream name "FAIL"; a message addressed to the stream's name with
// an int n is answered with ":REPLY" carrying the stream's name and n + 1; ":<name>.COUNT"
// is answered with the number of init and close calls so far.
#include <cstring>
#include <string>

#include "bus.h"

namespace {
class TestModuleStream : public QXRClient {
 public:
  int init(char* name, int) override {
    ++inits_;
    name_ = name ? name : "";
    return name_ == "FAIL" ? -1 : 0;
  }
  int close() override {
    ++closes_;
    return 0;
  }
  int handleMessage() override {
    MessagePath* path = bus->currentPath;
    if (name_ != path->getComponent(0, 1)) return 0;
    if (std::strcmp(path->getComponent(1, 1), "COUNT") == 0) {
      bus->writePath(":REPLY");
      bus->writeInt(inits_);
      bus->writeInt(closes_);
      return 0;
    }
    int n = bus->readInt();
    bus->writePath(":REPLY");
    bus->writeString(name_.c_str());
    bus->writeInt(n + 1);
    return 0;
  }

 private:
  std::string name_;
  int inits_ = 0;
  int closes_ = 0;
};

class TestModuleDesc : public ModuleDesc {
 public:
  const char* name() override { return "TESTMOD"; }
  const char* description() override { return "bus test module"; }
  uint16_t version() override { return 0x100; }
  QXRStream* instance() override { return &stream_; }

 private:
  TestModuleStream stream_;
};

TestModuleDesc g_desc;
}  // namespace

extern "C" __attribute__((visibility("default"))) ModuleDesc* GetQXRDesc() { return &g_desc; }
