// The scene stream's "DATA" vocabulary fed a random script (the text form of message
// lists), every path put under ":DATA.": node poses, cameras, lights, material maps,
// texts, caches and saves on a small scene bound to a recording engine, with a frame
// rendered every few messages. Payloads naming a path outside the work folder are left
// out, so maps are read and saves written only there (where a few small pictures lie).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bus.h"
#include "filelib/image.h"
#include "fuzz/fuzzfile.h"
#include "msglist.h"
#include "scene/sceneglobals.h"
#include "viewer/scene.h"
#include "viewer/tests/recordingengine.h"
#include "viewer/tests/viewscenefixture.h"

namespace {

// Pictures the MAP messages can name: 24-bit, 8-bit with a palette, 32-bit.
void writePictures() {
  static bool written = false;
  if (written) return;
  written = true;
  const struct {
    const char* name;
    int32_t bytesPerPixel, width, height;
  } pictures[] = {{"a.bmp", 3, 8, 4}, {"b.bmp", 3, 8, 4}, {"c.tga", 4, 8, 4}, {"d.bmp", 3, 3, 5}, {"e.gif", 1, 8, 4}};
  for (const auto& p : pictures) {
    CImage image;
    image.bytesPerPixel = p.bytesPerPixel;
    image.width = p.width;
    image.height = p.height;
    std::string pixels(static_cast<size_t>(p.width * p.height * p.bytesPerPixel), '\x55');
    std::string palette(768, '\x22');
    image.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    if (p.bytesPerPixel == 1) image.palette = reinterpret_cast<uint8_t*>(palette.data());
    image.Save(p.name);
    image.pixels = nullptr;
    image.palette = nullptr;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lvfuzz::enterScratchFolder("fuzzdata");
  writePictures();
  const std::string text(reinterpret_cast<const char*>(data), size);
  MessageList script(text.c_str());

  ViewSceneFixture fixture;
  fixture.addLight(0);
  fixture.addMaterials({"Tex", "Pal", "Back"});
  for (int i = 0; i < 3; ++i) fixture.materialAt(i).SetFlags(fixture.materialAt(i).flags() | kMtlMap);
  fixture.addEnvironment(color{10, 20, 30});
  fixture.table.SyncDirectory(0);
  RecordingEngine engine;
  playState = 0;
  defaultNearClip = defaultFarClip = 0.0f;
  {
    QXRManager bus;
    IScene* scene = new IScene(bus);  // the bus owns it
    if (scene->Init(&fixture.table, 0, &engine, nullptr).code != 0) return 0;
    int sent = 0;
    for (const MessageRecord& record : script.records) {
      if (++sent > 48) break;
      if (record.size > 0 && lvfuzz::leavesWorkFolder(record.payload, static_cast<size_t>(record.size))) continue;
      std::string path = record.path ? record.path : "";
      while (!path.empty() && (path[0] == ':' || path[0] == '.')) path.erase(0, 1);
      bus.writePath((":DATA." + path).c_str());
      if (record.size > 0) bus.writeBytes(record.payload, record.size);
      for (int pass = 0; pass < 4 && bus.handleMessage() != static_cast<int>(BUS_NOTHING); ++pass) {
      }
      if (sent % 8 == 0) {
        playState = (sent / 8) % 3 - 1;
        scene->Render();
      }
    }
    scene->Render();
  }
  playState = 0;
  return 0;
}
