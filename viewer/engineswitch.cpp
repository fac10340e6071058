#include "viewer/engineswitch.h"

#include "core/trace.h"
#include "irender.h"
#include "platform/notice.h"

namespace {

// The running engine's own mode when it is valid (a device name of one engine means
// nothing to another), else the saved one.
EngineMode modeToRecreate(EngineHost& host) {
  IRender* engine = host.engine();
  if (!engine || !engine->IsValid()) return host.savedMode();
  EngineMode mode;
  if (engine->GetFullModeInfo(mode.width, mode.height, mode.bitsPerPixel) != 0) mode = EngineMode();
  mode.fullScreen = engine->IsFullscreen() != 0;
  return mode;
}

// Creates the loaded candidate; true when it runs as the program's engine.
bool createAndAdopt(EngineHost& host, const EngineMode& mode, bool reportFailure) {
  ErrorStatus created = host.createCandidate(mode);
  if (mode.fullScreen) host.hideStatus();
  if (created.code != 0) {
    if (reportFailure) host.showBox(created.text, lv::MB_ICONWARNING);
    traceLog("%s\n", created.text.c_str());
    return false;
  }
  host.adoptCandidate();
  host.bindEngine();
  if (mode.fullScreen) host.toggleFullScreen();
  host.refreshFrame();
  return true;
}

}  // namespace

std::string engineFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int EngineSwitch(EngineHost& host, const std::string& path) {
  if (!host.loadCandidate(path)) {
    host.showBox("Invalid Render Engine!", lv::MB_ICONSTOP);
    return 0;
  }
  host.showStatus("Initializing Render Engine " + engineFileName(path));
  const EngineMode mode = modeToRecreate(host);
  const std::string previous = host.enginePath();
  host.releaseEngine();
  if (createAndAdopt(host, mode, true)) return 1;
  // The old engine comes back in its old mode; without it the view stays paused.
  if (!previous.empty() && host.loadCandidate(previous)) {
    host.showStatus("Initializing Render Engine " + engineFileName(previous));
    if (createAndAdopt(host, mode, false)) return 0;
  }
  host.hideStatus();
  traceLog("EngineSwitch: no engine runs now\n");
  return 0;
}
