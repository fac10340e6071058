// The program's entry point: one application object, start-up, the loop, shut-down.
#include <string>
#include <vector>

#include "core/app.h"
#include "scene/filestream.h"

namespace {
// The host streams of other libraries join here as they are built into the program:
// the "FILE" stream first, then the importer "ImpQXR".
std::vector<HostStreamFactory> hostStreams() { return {{"FILE", &createFileStream}}; }
}  // namespace

int main(int argc, char** argv) {
  static CVistrelApp theApp;
  theApp.setHostStreams(hostStreams());
  std::vector<std::string> parameters(argv + 1, argv + argc);
  if (!theApp.InitInstance(parameters)) return theApp.ExitInstance();
  return theApp.Run();
}
