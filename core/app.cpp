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
#include "platform/notice.h"
#include "platform/paths.h"

namespace {
// At most one idle cycle per this many milliseconds.
constexpr uint32_t kCyclePeriod = 5;
}  // namespace

CVistrelApp::CVistrelApp() : programFolder_(lv::programFolder()) {}

CVistrelApp::~CVistrelApp() { ExitInstance(); }

void CVistrelApp::useBus(std::unique_ptr<QXRManager> bus) { bus_ = std::move(bus); }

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
  if (paced())
    paceCycle();
  else
    cycleClock = static_cast<int32_t>(lv::timeGetTime());
  if (bus_) {
    bus_->handleCycle();
    bus_->handleMessage();
  }
  // Frames are drawn only through a view; batch mode has none and never renders.
  if (hasView()) renderStep();
  return true;
}

void CVistrelApp::pumpWindowMessages(bool& quit) {
  bool tracing = traceLevel() > 1;
  bool logged = false;
  bool idle = false;
  for (;;) {
    bool dispatched = toolkit_ && dispatchToolkitEvent();
    idle = idle || dispatched;
    lv::MSG message;
    bool taken = false;
    while (messages_.take(message)) {
      taken = true;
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
      handleWindowMessage(message);
    }
    if (!dispatched && !taken) break;
  }
  // Idle processing frees windows closed from their own handlers and updates controls.
  if (idle) runToolkitIdle();
}

void CVistrelApp::handleWindowMessage(lv::MSG& message) {
  // Without a view nothing receives window messages: the bus and the streams see them
  // only through the view.
  if (!hasView() || !bus_) return;
  viewer_->takeMessage(message);
  bool keyDown = message.message == lv::WM_KEYDOWN;
  if (keyDown) viewer_->redraw();
  bus_->handleMessage();
  if (keyDown && !viewer_->viewActive()) return;
  if (bus_->systemMessage(&message) == 0) viewer_->offerToView(message);
}

void CVistrelApp::renderStep() {
  if (!viewer_->canRender()) return;
  int activity = configSettings().activity;
  bool active = viewer_->viewActive();
  if (activity >= 2 || (activity == 1 && active) || (activity == 0 && active && viewer_->playing()))
    viewer_->redraw();
  if (!viewer_->frameDue()) {
    lv::sleepMs(40);
    return;
  }
  if (viewer_->playing()) viewer_->updateFrameSlider();
  status_ = viewer_->drawFrame();
  if (status_.code != 0) {
    // The box reports it, the exit command ends the program, and its status says it failed.
    reportFailure("Render Frame failed!", lv::MB_ICONEXCLAMATION);
    status_ = ErrorStatus();
    viewer_->postCommand(57665);
  }
  lv::sleepMs(1);
}

int CVistrelApp::WaitIntro(int seconds) {
  uint32_t start = lv::timeGetTime();
  uint32_t wait = seconds > 0 ? static_cast<uint32_t>(seconds) * 1000u : 0u;
  while (lv::timeGetTime() - start < wait) {
    bool idle = false;
    while (toolkit_ && dispatchToolkitEvent()) idle = true;
    lv::MSG message;
    while (messages_.take(message)) {
      switch (message.message) {
        case lv::WM_KEYDOWN:
        case lv::WM_SYSKEYDOWN:
        case lv::WM_LBUTTONDOWN:
        case lv::WM_RBUTTONDOWN:
          return 0;
        case lv::WM_QUIT:
          messages_.post(message);  // the loop must still see it
          return 0;
        default:
          break;
      }
    }
    if (idle) runToolkitIdle();
    lv::sleepMs(100);
  }
  return 1;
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
  // The main frame's destruction normally took the engine and the bus already.
  if (viewer_) viewer_->destroyWindows();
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
  if (viewer_ && viewer_->showStatus(text)) return;
  if (statusWindow_) statusWindow_->setText(text);
}

void CVistrelApp::attachDocument(uint32_t tableHandle) {
  // The document comes with the viewer; without one the table receiver takes it over.
  if (viewer_ && !isBatch()) {
    viewer_->attachTable(tableHandle);
    return;
  }
  if (tableReceiver_) tableReceiver_(tableHandle);
}

void CVistrelApp::hideStatusWindow() {
  if (statusWindow_) statusWindow_->hide();
}

void CVistrelApp::closeStatusWindow() { statusWindow_.reset(); }
