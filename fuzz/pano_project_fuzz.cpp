// A project opened and stitched, as "Lumivex -o out.jpg room.qxp" would: the bytes are
// the project file (a tagged scene stream), loaded by the FILE stream into the importer,
// attached to the module, which rebuilds its images from the scene; then auto stitching
// runs for a bounded number of idle cycles (one search step each; a ring of many strips
// takes thousands, more than one input may cost) and a finished job saves its result in
// the work folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzzfile.h"
#include "fuzz/panobus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lvfuzz::PanoBus pano;
  const std::string project = lvfuzz::workFolder() + "project.qxp";
  lv::writeFile(project, std::string(reinterpret_cast<const char*>(data), size));
  pano.bus.writePath(":MAIN.FILE.OUTPUT");
  pano.bus.writeString((lvfuzz::workFolder() + "stitched.jpg").c_str());
  pano.bus.writePath(":FILE.LOAD");
  pano.bus.writeString(project.c_str());
  pano.deliver();
  if (pano.run(400)) return 0;
  pano.bus.writePath(":MAIN.BUTTON");
  pano.bus.writeInt(kCmdStitching);
  pano.deliver();
  pano.run(300);
  return 0;
}
