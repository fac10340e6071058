// Start-up, in this order: the bus with the version and machine lines, the program's
// configuration, the status window (and in interactive mode the render engine), the
// streams (FILE, ImpQXR, the configured clients, MAIN) and the start messages. Batch mode touches no display: the toolkit is initialised only in
// interactive mode.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bus.h"
#include "core/app.h"
#include "core/app_host.h"
#include "core/app_toolkit.h"
#include "core/config.h"
#include "core/hostmain.h"
#include "core/trace.h"
#include "core/versioninfo.h"
#include "platform/dynlib.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace {

std::string withTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

int systemMemoryMb() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

}  // namespace

bool CVistrelApp::InitInstance(const std::vector<std::string>& parameters) {
  traceLog("InitInstance of Vistrel\n");
  commandLine_.parse(parameters);
  // The toolkit (and with it GTK) starts only in interactive mode, and only on a display.
  if (!isBatch()) toolkit_ = initToolkit();
  startBus();
  logSystem();
  if (commandLine_.unregister) return unregister();
  if (std::string refusal = commandLine_.severalInputsRefusal(); !refusal.empty()) {
    reportFailure(refusal, lv::MB_ICONSTOP);
    return false;
  }
  if (!isBatch() && !toolkit_) return failNoDisplay();

  std::error_code error;
  currentFolder_ = withTrailingSlash(std::filesystem::current_path(error).string());
  programFolder_ = lv::programFolder();
  readConfiguration((programFolder_ + lv::programName() + ".ini").c_str(), nullptr, ConfigOrigin::Program);
  makeAbsolute(commandLine_.file);
  makeAbsolute(commandLine_.outputPath);

  if (isBatch()) {
    statusWindow_ = std::make_unique<ConsoleStatusWindow>();
    statusWindow_->setText("File " + commandLine_.file);
  } else if (!startInteractive()) {
    return false;
  }

  // The modules take the main frame as the owner of their popups (none in batch mode).
  bus_->setInitParameter(isBatch() ? 0 : static_cast<int>(viewer_->mainWindowHandle()));
  if (!addStreams()) return false;
  if (!isBatch() && !startRender()) return false;
  if (!writeStartMessages()) return false;
  if (!isBatch()) finishInteractive();
  return writeLoadMessage();
}

// Without a display a window cannot open; batch mode needs none, so say how it is called.
bool CVistrelApp::failNoDisplay() {
  std::fprintf(stderr,
               "%s: a window needs a display, and none can be opened (DISPLAY is not set or not reachable).\n"
               "Without a display, run the program in batch mode with an output and an input:\n"
               "  %s -o OUTPUT.qxr \"photos/*.jpg\"\n",
               lv::programName().c_str(), lv::programName().c_str());
  exitStatus_ = kNoDisplayStatus;
  return false;
}

void CVistrelApp::startBus() {
  bus_ = std::make_unique<QXRManager>();
  setConfigurationBus(bus_.get());
  services_ = makeHostServices(*this);
  lv::setHostServices(services_.get());
  handle_ = lvHandleCreate(this, LV_HANDLE_APPLICATION);
  VersionInfo version;
  version.load(nullptr);
  lv::Profile& profile = lv::appProfile();
  profile.setString("Settings", "Title", version.value("FileDescription"));
  profile.setString("Settings", "Version", version.version());
  traceLog("Version %s\n", version.version());
}

void CVistrelApp::logSystem() {
  DisplayInfo display = isBatch() ? DisplayInfo{} : primaryDisplay();
  traceLog("Number of monitors = %d\n", display.monitors);
  if (display.monitors > 0) {
    traceLog("Primary monitor = %d*%d*%d %dHz\n", display.width, display.height, display.bitsPerPixel,
             display.refresh);
  }
  traceLog("System memory = %dMb\n", systemMemoryMb());
}

// There is no shell registration to undo: the flag removes this program's settings.
bool CVistrelApp::unregister() {
  lv::Profile& profile = lv::appProfile();
  std::string path = profile.path();
  if (!lv::fileExists(path)) {
    std::printf("No settings to remove: %s\n", path.c_str());
  } else if (profile.removeAll() && !lv::fileExists(path)) {
    std::printf("Settings removed: %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "Settings could not be removed: %s\n", path.c_str());
    failed_ = true;
  }
  std::fflush(stdout);
  return false;
}

void CVistrelApp::makeAbsolute(std::string& path) const {
  if (path.empty() || lv::isAbsolutePath(path) || lv::isDrivePath(path)) return;
  path = currentFolder_ + path;
}

void CVistrelApp::reportFailure(const std::string& text, uint32_t icon) {
  failed_ = true;
  std::string message = text;
  if (!status_.text.empty()) message += "\n" + status_.text;
  lv::messageBox(message, lv::programName() + " ERROR", icon);
}

bool CVistrelApp::addStreams() {
  for (const HostStreamFactory& stream : hostStreams_) {
    int result = bus_->addStream(stream.name, stream.create(), "");
    if (result != 0) traceLog("Start-up: stream %s not added (%x)\n", stream.name, static_cast<unsigned>(result));
  }
  int bound = 0;
  // A client that fails reports itself through its binding messages; the summary
  // lines below are for a run in which no client binds at all.
  std::vector<std::string> unbound;
  for (const ClientEntry& client : configSettings().clients) {
    int result = bus_->addStream(client.name, client.module);
    status_ = ErrorStatus(result);
    if (result == 0) {
      ++bound;
      continue;
    }
    const char* module = client.module[0] ? client.module : client.name;
    const std::string& why = lv::lastLibraryError();
    unbound.push_back(lv::programName() + ": client " + client.name + ": module " + module + " could not be bound" +
                      (why.empty() ? "" : ": ") + why);
  }
  if (bound == 0)
    for (const std::string& line : unbound) std::fprintf(stderr, "%s\n", line.c_str());
  int result = bus_->addStream("MAIN", new HostMainClient(configSettings().netEnable != 0), "");
  status_ = ErrorStatus(result);
  if (result == 0 && configSettings().splitScreen && !isBatch()) {
    // The tree pane's window is the stream "TREE". The pane is a layout setting of the
    // main window: batch mode has no window, so a batch job does not depend on it.
    QXRStream* tree = viewer_ ? viewer_->treeStream() : nullptr;
    result = tree ? bus_->addStream("TREE", tree, "") : -1;
  }
  if (result != 0) {
    lv::messageBox("Invalid QXR!", lv::programName() + " ERROR", lv::MB_ICONSTOP);
    failed_ = true;
    return false;
  }
  if (isBatch() && bound == 0) {
    // Nothing would ever answer the load message: the program would wait for ever.
    reportFailure("No client module could be bound; nothing can process " + commandLine_.file, lv::MB_ICONSTOP);
    return false;
  }
  return true;
}

bool CVistrelApp::writeStartMessages() {
  QXRManager& bus = *bus_;
  bool windows = !isBatch() && viewer_;
  bus.writePath("MAIN.WINDOW.MAIN");
  bus.writeInt(static_cast<int>(handle_));
  bus.writePath("MAIN.WINDOW.VIEW");
  bus.writeInt(windows ? static_cast<int>(viewer_->viewHandle()) : 0);
  bus.writePath("MAIN.WINDOW.TOOLBAR");
  bus.writeInt(windows ? static_cast<int>(viewer_->toolbarHandle()) : 0);
  const CommandLineInfo& c = commandLine_;
  const std::pair<const char*, int32_t> values[] = {{":MAIN.FILE.ROTATE", c.rotation},
                                                   {":MAIN.FILE.REVERSE", c.reverse},
                                                   {":MAIN.FILE.GROUP", c.group},
                                                   {":MAIN.FILE.WIDTH", c.width},
                                                   {":MAIN.FILE.HEIGHT", c.height}};
  for (const auto& [path, value] : values) {
    if (value == 0) continue;
    bus.writePath(path);
    bus.writeInt(value);
  }
  if (isBatch()) {
    bus.writePath(":MAIN.FILE.HTML");
    bus.writeInt(c.html);
    bus.writePath(":MAIN.FILE.PANEL");
    bus.writeInt(c.panel);
    bus.writePath(":MAIN.FILE.OUTPUT");
    if (bus.writeString(c.outputPath.c_str()) != 0) {
      reportFailure("Output path too long: " + c.outputPath, lv::MB_ICONSTOP);
      return false;
    }
  }
  return true;
}

bool CVistrelApp::writeLoadMessage() {
  QXRManager& bus = *bus_;
  const CommandLineInfo& c = commandLine_;
  if (!c.file.empty()) {
    bus.writePath(":MAIN.FILE.LOAD");
    if (bus.writeString(c.file.c_str()) != 0) {
      reportFailure("File name too long: " + c.file, lv::MB_ICONSTOP);
      return false;
    }
  }
  return true;
}
