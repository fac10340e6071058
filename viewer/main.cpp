// The program's entry. A batch job (an input and an output on the command line) runs
// here, in a program that links no toolkit: the bus, the host streams and the modules,
// no window. Everything else may show a window: that program is the window library
// beside this file (viewer_entry.h), opened only then, so that the toolkit is never
// loaded for a batch job. Without a display no window can open, and this program says
// so itself, as the window program would.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/app_toolkit.h"
#include "core/cmdline.h"
#include "platform/paths.h"
#include "viewer/program.h"
#include "viewer/viewer_entry.h"

namespace {

bool windowWanted(const std::vector<std::string>& parameters) {
  CommandLineInfo commandLine;
  commandLine.parse(parameters);
  return !commandLine.isBatch() && displayNamed();
}

// Opens the window library by absolute path from the program folder and runs the
// program there. Its toolkit joins the global scope: the modules it loads later find the
// toolkit the program runs on (and test for it) by name.
int runWindowProgram(int argc, char** argv) {
  std::string path = lv::programFolder() + kViewerLibrary;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  auto entry = library ? reinterpret_cast<ViewerMainFunction>(dlsym(library, kViewerEntry)) : nullptr;
  if (!entry) {
    const char* why = dlerror();
    std::fprintf(stderr, "%s: the window program %s cannot be loaded: %s\n", lv::programName().c_str(),
                 path.c_str(), why ? why : "no entry point");
    return 1;
  }
  return entry(argc - 1, argv + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  if (windowWanted(parameters)) return runWindowProgram(argc, argv);
  static CVistrelApp theApp;
  composeProgram(theApp, nullptr);
  return runProgram(theApp, parameters);
}
