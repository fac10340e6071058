#include "viewer/program.h"

#include "core/app.h"
#include "scene/batchscene.h"
#include "scene/filestream.h"
#include "scene/importer.h"

namespace {

// Without a document (batch mode) the newest scene table is held here; the one before
// is freed when the next arrives, and a merge finds the current one here. The holder is
// never destroyed: at exit the system takes the last table's memory back at once, and
// freeing its blocks one by one first cost about 5 % of a batch job's time.
BatchSceneHolder& batchScene() {
  static BatchSceneHolder* const holder = new BatchSceneHolder;
  return *holder;
}

QXRStream* createImporter() { return new CImpQXR(); }

// The host streams of other libraries, in the order they join the bus: the "FILE"
// stream first, then the importer "ImpQXR".
std::vector<HostStreamFactory> hostStreams() {
  return {{"FILE", &createFileStream}, {"ImpQXR", &createImporter}};
}

DocumentSceneFn g_documentScene = nullptr;

// The importer merges into the document's current scene, or into the batch holder's.
CDskTbl* currentTable() {
  if (CDskTbl* scene = g_documentScene ? g_documentScene() : nullptr) return scene;
  return batchScene().current();
}

}  // namespace

void composeProgram(CVistrelApp& app, DocumentSceneFn documentScene) {
  g_documentScene = documentScene;
  app.setHostStreams(hostStreams());
  app.setTableReceiver([](uint32_t handle) { batchScene().attachTable(handle); });
  CImpQXR::setCurrentTableSource(&currentTable);
}

int runProgram(CVistrelApp& app, const std::vector<std::string>& parameters) {
  return app.InitInstance(parameters) ? app.Run() : app.ExitInstance();
}
