// lvtool bus: replays a message script through a bus and shows what happens.
//   lvtool bus script FILE [STREAM...]
// The script (the text form of message lists) is written into the bus as the host; then
// the bus delivers until its queue is empty. Recording streams (named STREAM..., "REC"
// by default) print every delivery they receive; every write and every delivery call
// prints its result code. A recording stream also answers "<name>.ECHO" n (writes itself
// again with n - 1 while n > 0) and "<name>.SEND" path, values (writes the path with the
// values), so that scripts can make traffic during delivery.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bus.h"
#include "command.h"
#include "core/recordingstream.h"
#include "msglist.h"

namespace {

constexpr int kMaxDeliveryCalls = 16;

std::string resultText(int result) {
  if (result == 0 || result == -1) return std::to_string(result);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(result));
  return text;
}

void printDelivery(RecordingStream& stream, void*) {
  std::printf("%s\n", describeDelivery(stream.deliveries.back(), stream.name).c_str());
  stream.deliveries.clear();
}

void replay(QXRManager& bus, const MessageList& list) {
  for (const MessageRecord& record : list.records) {
    const char* path = record.path ? record.path : "";
    std::printf("writePath %s -> %s\n", path, resultText(bus.writePath(path)).c_str());
    if (record.size)
      std::printf("writeBytes %d -> %s\n", record.size, resultText(bus.writeBytes(record.payload, record.size)).c_str());
  }
}

int scriptMain(const lvtool::Args& args) {
  std::ifstream file(args[1], std::ios::binary);
  if (!file) return lvtool::fail("cannot read " + args[1]);
  std::stringstream text;
  text << file.rdbuf();
  MessageList list(text.str().c_str());

  QXRManager bus;
  std::vector<std::string> names(args.begin() + 2, args.end());
  if (names.empty()) names.push_back("REC");
  for (const std::string& name : names) {
    auto* stream = new RecordingStream();
    stream->onDelivery = &printDelivery;
    int result = bus.addStream(name.c_str(), stream, "");
    std::printf("addStream %s -> %s\n", name.c_str(), resultText(result).c_str());
  }
  replay(bus, list);
  for (int call = 1; call <= kMaxDeliveryCalls; ++call) {
    int result = bus.handleMessage();
    std::printf("handleMessage -> %s\n", resultText(result).c_str());
    if (result == BUS_NOTHING) break;
  }
  return 0;
}

int busMain(const lvtool::Args& args) {
  if (args.size() >= 2 && args[0] == "script") return scriptMain(args);
  return lvtool::fail("usage: bus script FILE [STREAM...]");
}

const lvtool::Command registration("bus", "script FILE [STREAM...]", &busMain);

}  // namespace
