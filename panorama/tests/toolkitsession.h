#pragma once
// The toolkit of a window test: started once per test program when a display is there,
// as the program starts it, and a short wait that lets the toolkit map, place or take
// down windows.
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstdlib>

namespace lvtest {

struct ToolkitSession {
  static bool& started() {
    static bool running = false;
    return running;
  }
  static void start() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    wxApp::SetInstance(new wxApp);
    started() = wxInitialize();
    if (started()) wxInitAllImageHandlers();
  }
  static void stop() {
    if (started()) wxUninitialize();
    started() = false;
  }
  static void settle() {
    for (int i = 0; i < 20; ++i) {
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
  }
};

}  // namespace lvtest
