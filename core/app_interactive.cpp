// Interactive start-up: the status popup, the render engine, the main frame with its
// view and document (all from the viewer), the render device, the intro, and at the end
// the documents named by the configuration and the command line, shown in the frame.
#include <cctype>
#include <string>

#include "core/app.h"
#include "core/config.h"
#include "platform/notice.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kProgrammersChecking = static_cast<int32_t>(0x8876FFFF);
constexpr int kStatusNormal = 153;
constexpr int kStatusIntro = 154;
constexpr int kCommandPaste = 57637;
constexpr int kCommandPlay = 205;

std::string upperExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool CVistrelApp::startInteractive() {
  if (!viewer_) {
    // A program built without the viewer has no frame to make.
    statusWindow_ = std::make_unique<ConsoleStatusWindow>();
    status_ = ErrorStatus(kProgrammersChecking);
    reportFailure("Main Window creation failed!", lv::MB_ICONEXCLAMATION);
    return false;
  }
  statusWindow_ = viewer_->makeStatusWindow(configSettings().introShow ? kStatusIntro : kStatusNormal, "");
  if (!viewer_->bindEngine()) {
    failed_ = true;
    return false;
  }
  statusWindow_->setText("Initializing additional modules...");
  statusWindow_->setText("Init Main Frame...");
  if (!viewer_->createWindows()) {
    status_ = ErrorStatus(kProgrammersChecking);
    reportFailure("Main Window creation failed!", lv::MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

bool CVistrelApp::startRender() {
  if (!viewer_->createRender(*statusWindow_)) {
    failed_ = true;
    return false;
  }
  const ConfigSettings& settings = configSettings();
  if (settings.introShow) WaitIntro(static_cast<int>(settings.introTime1));
  viewer_->enterConfiguredFullScreen();
  return true;
}

void CVistrelApp::finishInteractive() {
  statusWindow_->setText("Processing command parameteres...");
  const ConfigSettings& settings = configSettings();
  if (!settings.dataFile.empty()) viewer_->openDocument(programFolder_ + settings.dataFile);
  const std::string& file = commandLine_.file;
  std::string extension = upperExtension(file);
  if (extension == ".QXR" || extension == ".QXP") {
    statusWindow_->setText("Loading " + file);
    programFolder_ = folderOf(file);  // the help command then looks there
    viewer_->openDocument(file);
  }
  if (commandLine_.paste) viewer_->postCommand(kCommandPaste);
  viewer_->showMainWindow();
  if (commandLine_.play || settings.autoPlayMode) viewer_->postCommand(kCommandPlay);
  closeStatusWindow();
}
