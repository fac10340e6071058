// "lvtool scene convert IN OUT": loads the scene IN through the "FILE" stream into the
// importer, as the program does, and writes the table it hands over again with
// WriteTaggedScene. An OUT ending in ".qxr" becomes a container: "main.xql" and the
// textures inside it (a zip archive unless OUT is an existing folder), the background
// image beside it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bus.h"
#include "core/hostmain.h"
#include "filelib/vfile.h"
#include "platform/paths.h"
#include "scene/batchscene.h"
#include "scene/filestream.h"
#include "scene/importer.h"
#include "scene/scenepaths.h"
#include "scene/xqlwriter.h"
#include "scene_cmd.h"

namespace {

BatchSceneHolder* holder = nullptr;
CDskTbl* heldScene() { return holder ? holder->current() : nullptr; }

// Loads path; the table handed over, or null.
CDskTbl* loadScene(QXRManager& bus, CFileInp& stream, BatchSceneHolder& scenes, const std::string& path) {
  bus.writePath(":FILE");
  bus.writePath("LOAD");
  bus.writeString(path.c_str());
  for (int call = 0; call < 64 && bus.handleMessage() != BUS_NOTHING; ++call) {
  }
  if (stream.state() != CFileInp::kLoading) return nullptr;
  // Cycle by cycle, as the run loop does, until the importer's ":FILE.CLOSE" ends it.
  for (long cycle = 0; cycle < 1000000 && stream.state() == CFileInp::kLoading; ++cycle) {
    bus.handleCycle();
    for (int call = 0; call < 64 && bus.handleMessage() != BUS_NOTHING; ++call) {
    }
  }
  return scenes.attachedCount() > 0 ? scenes.current() : nullptr;
}

int writeScene(CDskTbl& table, const std::string& out) {
  std::string target = std::filesystem::absolute(out).string();
  std::string streamPath = target;
  if (lv::toLower(lv::extensionOf(target)) == ".qxr") {
    streamPath = target + "\\main.xql";
    textureFolder = target + "\\";
  } else {
    textureFolder = lv::folderOf(target);
  }
  CVFile file(streamPath);
  if (!file.Open(streamPath, CVFile::modeWriter)) return lvtool::fail("cannot create " + out);
  if (!WriteTaggedScene(file, table)) {
    file.Discard();
    return lvtool::fail("cannot write " + out);
  }
  return file.Close() ? 0 : lvtool::fail("cannot store " + out);
}

int convertMain(const lvtool::Args& args) {
  if (args.size() != 2) return lvtool::fail("usage: lvtool scene convert IN OUT");
  BatchSceneHolder scenes;
  holder = &scenes;
  lv::setHostServices(&scenes);
  CImpQXR::setCurrentTableSource(&heldScene);
  int result = 0;
  {
    QXRManager bus;
    auto* stream = new CFileInp();
    bus.addStream("FILE", stream, "");
    bus.addStream("ImpQXR", new CImpQXR, "");
    bus.addStream("MAIN", new HostMainClient(false), "");
    CDskTbl* table = loadScene(bus, *stream, scenes, args[0]);
    result = table ? writeScene(*table, args[1]) : lvtool::fail("cannot load " + args[0]);
    bus.deleteAllStreams();
  }
  CImpQXR::setCurrentTableSource(nullptr);
  lv::setHostServices(nullptr);
  holder = nullptr;
  return result;
}

const lvtool::SceneSubcommand convertCommand("convert", "IN OUT", &convertMain);

}  // namespace
