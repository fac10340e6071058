// The program's composition root: one application object with its host streams, the
// viewer (frame, view, document, engine) for interactive runs, and the scene holder of
// runs without a document; then start-up, the loop and shut-down.
#include <string>
#include <vector>

#include "core/app.h"
#include "scene/batchscene.h"
#include "scene/filestream.h"
#include "scene/importer.h"
#include "viewer/app_viewer.h"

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

ViewerShell* g_viewer = nullptr;

// The importer merges into the document's current scene, or into the batch holder's.
CDskTbl* currentTable() {
  if (g_viewer && g_viewer->document()) return g_viewer->document()->CurrentScene();
  return batchScene().current();
}
}  // namespace

int main(int argc, char** argv) {
  static CVistrelApp theApp;
  static ViewerShell viewer(theApp);
  g_viewer = &viewer;
  std::vector<std::string> parameters(argv + 1, argv + argc);
  theApp.setHostStreams(hostStreams());
  theApp.setTableReceiver([](uint32_t handle) { batchScene().attachTable(handle); });
  theApp.setViewer(&viewer);
  CImpQXR::setCurrentTableSource(&currentTable);
  int status = theApp.InitInstance(parameters) ? theApp.Run() : theApp.ExitInstance();
  g_viewer = nullptr;
  return status;
}
