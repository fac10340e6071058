// The run loop and shut-down, and the services the host "MAIN" client offers.
#include "core/app.h"

#include "bus.h"
#include "core/app_toolkit.h"
#include "core/config.h"
#include "core/config_ports.h"
#include "core/msgnames.h"
#include "core/trace.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/paths.h"

namespace {
// At most one idle cycle per this many milliseconds.
constexpr uint32_t kCyclePeriod = 5;
}  // namespace

CVistrelApp::CVistrelApp() : programFolder_(lv::programFolder()) {}

CVistrelApp::~CVistrelApp() { ExitInstance(); }

int CVistrelApp::Run() {
  while (runCycle()) {
  }
  return ExitInstance();
}

bool CVistrelApp::runCycle() {
  bool quit = false;
  pumpWindowMessages(quit);
  if (quit) return false;
  // Pacing exists for drawing: without a view the cycles run at full speed.
  if (hasView())
    paceCycle();
  else
    cycleClock = static_cast<int32_t>(lv::timeGetTime());
  if (bus_) {
    bus_->handleCycle();
    bus_->handleMessage();
  }
  // Frames are drawn only through a view; batch mode has none and never renders.
  return true;
}

void CVistrelApp::pumpWindowMessages(bool& quit) {
  bool tracing = traceLevel() > 1;
  bool logged = false;
  lv::MSG message;
  while (messages_.take(message)) {
    if (message.message == lv::WM_QUIT) {
      exitStatus_ = static_cast<int>(message.wParam);
      quit = true;
      return;
    }
    // The first message of each batch is logged, unless it is a mouse move: those come
    // in floods and would bury everything else.
    if (tracing && !logged && message.message != lv::WM_MOUSEMOVE) {
      traceLog("Message: %s(%d)\n", messageName(static_cast<int>(message.message)),
               static_cast<int>(message.wParam));
      logged = true;
    }
    // Without a view nothing receives window messages: the bus and the streams see them
    // only through the view.
  }
}

void CVistrelApp::paceCycle() {
  uint32_t elapsed = lv::timeGetTime() - static_cast<uint32_t>(cycleClock);
  if (elapsed < kCyclePeriod) lv::sleepMs(kCyclePeriod - elapsed);
  // Taken after the pause, so that one slow cycle does not hold back every later one.
  cycleClock = static_cast<int32_t>(lv::timeGetTime());
}

int CVistrelApp::processStatus() const {
  int status = failed_ && exitStatus_ == 0 ? 1 : exitStatus_;
  // The process keeps only the low eight bits of its status: a failure such as 256
  // must not end as 0, which reads as success.
  if (status != 0 && (status & 0xFF) == 0) status = 1;
  return status;
}

int CVistrelApp::ExitInstance() {
  if (ended_) return processStatus();
  ended_ = true;
  traceLog("ExitInstance of Vistrel\n");
  statusWindow_.reset();
  if (bus_) {
    setConfigurationBus(nullptr);
    bus_.reset();  // closes every stream in slot order and unloads the modules
  }
  if (services_) lv::setHostServices(nullptr);
  services_.reset();
  portDefinitions().clear();
  lvHandleRelease(handle_, LV_HANDLE_APPLICATION);
  handle_ = 0;
  if (toolkit_) exitToolkit();
  toolkit_ = false;
  return processStatus();
}

void CVistrelApp::exitApplication(int exitStatus) { messages_.postQuit(exitStatus); }

void CVistrelApp::showStatus(const std::string& text) {
  if (statusWindow_) statusWindow_->setText(text);
}

void CVistrelApp::attachDocument(uint32_t tableHandle) {
  // The document comes with the viewer; without one the table receiver takes it over.
  if (tableReceiver_) tableReceiver_(tableHandle);
}
