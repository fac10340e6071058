// The program's entry point: one application object, start-up, the loop, shut-down.
#include <string>
#include <vector>

#include "core/app.h"
#include "scene/batchscene.h"
#include "scene/filestream.h"
#include "scene/importer.h"

namespace {
// Without a document (batch mode) the newest scene table is held here; the one before
// is freed when the next arrives, and a merge finds the current one here.
BatchSceneHolder& batchScene() {
  static BatchSceneHolder holder;
  return holder;
}

QXRStream* createImporter() { return new CImpQXR(); }

// The host streams of other libraries, in the order they join the bus: the "FILE"
// stream first, then the importer "ImpQXR".
std::vector<HostStreamFactory> hostStreams() {
  return {{"FILE", &createFileStream}, {"ImpQXR", &createImporter}};
}
}  // namespace

int main(int argc, char** argv) {
  static CVistrelApp theApp;
  theApp.setHostStreams(hostStreams());
  theApp.setTableReceiver([](uint32_t handle) { batchScene().attachTable(handle); });
  CImpQXR::setCurrentTableSource([]() -> CDskTbl* { return batchScene().current(); });
  std::vector<std::string> parameters(argv + 1, argv + argc);
  if (!theApp.InitInstance(parameters)) return theApp.ExitInstance();
  return theApp.Run();
}
