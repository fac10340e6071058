// The entry point of the window program's library (viewer_entry.h): the application
// object with the viewer, whose document takes the scene tables.
#include <string>
#include <vector>

#include "core/app.h"
#include "viewer/app_viewer.h"
#include "viewer/program.h"
#include "viewer/viewer_entry.h"

namespace {

ViewerShell* g_viewer = nullptr;

CDskTbl* documentScene() {
  CViewDoc* document = g_viewer ? g_viewer->document() : nullptr;
  return document ? document->CurrentScene() : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int lvViewerMain(int count, const char* const* parameters) {
  // Static, as the program's own objects would be: they go at the process's exit, the
  // viewer before the application object it serves.
  static CVistrelApp theApp;
  static ViewerShell viewer(theApp);
  g_viewer = &viewer;
  composeProgram(theApp, &documentScene);
  theApp.setViewer(&viewer);
  int status = runProgram(theApp, std::vector<std::string>(parameters, parameters + count));
  g_viewer = nullptr;
  return status;
}
