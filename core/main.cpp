// The program's entry point: one application object, start-up, the loop, shut-down.
#include <string>
#include <vector>

#include "core/app.h"
#include "scene/filestream.h"
#include "scene/importer.h"

namespace {
// The host streams of other libraries, in the order start-up adds them: the "FILE"
// stream first, then the importer "ImpQXR". The bus owns and deletes them.
std::vector<HostStreamFactory> hostStreams() {
  return {{"FILE", []() -> QXRStream* { return new CFileInp; }},
          {"ImpQXR", []() -> QXRStream* { return new CImpQXR; }}};
}
}  // namespace

int main(int argc, char** argv) {
  static CVistrelApp theApp;
  theApp.setHostStreams(hostStreams());
  std::vector<std::string> parameters(argv + 1, argv + argc);
  if (!theApp.InitInstance(parameters)) return theApp.ExitInstance();
  return theApp.Run();
}
