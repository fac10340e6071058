// The panorama module's message handler fed a random script (the text form of message
// lists): every record is delivered to the module with the host's streams beside it, a
// few idle cycles run after each. Records whose payload names a path outside the work
// folder are left out, so the module reads and writes only there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/panobus.h"
#include "msglist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  MessageList script(text.c_str());
  lvfuzz::PanoBus pano;
  int sent = 0;
  for (const MessageRecord& record : script.records) {
    if (++sent > 64) break;
    const std::string path = record.path ? record.path : "";
    if (record.size > 0 && lvfuzz::leavesWorkFolder(record.payload, static_cast<size_t>(record.size))) continue;
    pano.bus.writePath(path.c_str());
    if (record.size > 0) pano.bus.writeBytes(record.payload, record.size);
    pano.deliver();
    if (pano.run(8)) break;
  }
  pano.run(64);
  return 0;
}
