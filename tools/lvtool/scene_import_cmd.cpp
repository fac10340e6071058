// lvtool scene import SCRIPT: replays a message script through the real bus into the
// importer and prints the scene table it hands over: counts, the node tree,
// materials, cameras, lights, the current camera and the port definitions.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bus.h"
#include "command.h"
#include "core/config_ports.h"
#include "msglist.h"
#include "platform/handles.h"
#include "scene/importer.h"
#include "scene_import_print.h"

namespace {

// Stands in for the document: takes each table handed over with ":MAIN.ATTACH" and
// frees the one it held before.
class TableReceiver : public QXRClient {
 public:
  ~TableReceiver() override { release(); }
  int handleMessage() override {
    MessagePath* path = bus->currentPath;
    if (std::string(path->getComponent(0, 1)) != "MAIN" || std::string(path->getComponent(1, 1)) != "ATTACH") return 0;
    const uint32_t handle = static_cast<uint32_t>(bus->readInt());
    if (!lv::resolveHandle<CDskTbl>(handle)) return 0;
    release();
    handle_ = handle;
    ++attached;
    return 0;
  }
  CDskTbl* table() const { return lv::resolveHandle<CDskTbl>(handle_); }
  int attached = 0;

 private:
  void release() {
    if (CDskTbl* old = table()) {
      old->Free();
      delete old;
    }
    lvHandleRelease(handle_);
    handle_ = 0;
  }
  uint32_t handle_ = 0;
};

// Delivers what is queued; a script never needs more than a few calls, and a stream
// that keeps writing must not hang the tool.
void deliver(QXRManager& bus) {
  for (int call = 0; call < 64 && bus.handleMessage() != BUS_NOTHING; ++call) {
  }
}

int importMain(const lvtool::Args& args) {
  if (args.size() != 2 || args[0] != "import") return lvtool::fail("usage: lvtool scene import SCRIPT");
  std::ifstream file(args[1], std::ios::binary);
  if (!file) return lvtool::fail("cannot read " + args[1]);
  std::stringstream text;
  text << file.rdbuf();
  MessageList script(text.str().c_str());

  portDefinitions().clear();
  QXRManager bus;
  auto* importer = new CImpQXR;
  auto* receiver = new TableReceiver;
  bus.addStream("ImpQXR", importer, "");
  bus.addStream("MAIN", receiver, "");
  // Record by record, delivering now and then, so that no script outgrows the ring.
  int written = 0;
  for (const MessageRecord& record : script.records) {
    bus.writePath(record.path ? record.path : "");
    if (record.size > 0) bus.writeBytes(record.payload, record.size);
    if (++written % 256 == 0) deliver(bus);
  }
  bus.writePath(":");
  deliver(bus);

  std::printf("attached %d\n", receiver->attached);
  if (CDskTbl* table = receiver->table()) printSceneTable(stdout, *table);
  printPortDefinitions(stdout, portDefinitions());
  return 0;
}

lvtool::Command reg("scene-import", "import SCRIPT", &importMain);

}  // namespace
