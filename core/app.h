#pragma once
// The program's application object: it parses the command line, creates the bus,
// reads the program's configuration, registers the streams and hands the modules the
// addresses they need; then it runs its own loop (window messages, bus delivery, the
// streams' idle steps, frames) until the quit message; at the end it releases what is
// left. With both an input file and an output path the program runs in batch mode:
// no display, no window, no render engine; only the bus, the streams and the modules.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/app_messages.h"
#include "core/app_status.h"
#include "core/app_viewer.h"
#include "core/cmdline.h"
#include "core/cycleclock.h"
#include "core/errorstatus.h"
#include "core/hostservices.h"

class QXRManager;
class QXRStream;

// A host stream that lives in another library ("FILE", "ImpQXR"): the program's entry
// point hands start-up a factory for each one that is built into the program.
struct HostStreamFactory {
  const char* name;
  QXRStream* (*create)();
};

class CVistrelApp {
 public:
  // The exit status of an interactive start without a display.
  static constexpr int kNoDisplayStatus = 2;

  CVistrelApp();
  ~CVistrelApp();
  CVistrelApp(const CVistrelApp&) = delete;
  CVistrelApp& operator=(const CVistrelApp&) = delete;

  // The host streams of other libraries, in the order they are added (before start-up).
  void setHostStreams(std::vector<HostStreamFactory> streams) { hostStreams_ = std::move(streams); }
  // Where scene tables go while there is no document (batch mode): the receiver owns
  // them, so tables do not pile up from group to group.
  using TableReceiver = void (*)(uint32_t tableHandle);
  void setTableReceiver(TableReceiver receiver) { tableReceiver_ = receiver; }

  // The viewer: main frame, view, document and render engine (interactive mode). The
  // caller keeps ownership; without one the program has no window.
  void setViewer(AppViewer* viewer) { viewer_ = viewer; }
  AppViewer* viewer() const { return viewer_; }

  // Start-up; false ends the program (ExitInstance still runs).
  bool InitInstance(const std::vector<std::string>& parameters);
  // The loop; returns the result of ExitInstance once the quit message is taken.
  int Run();
  // Shut-down; returns the program's exit status.
  int ExitInstance();

  // A bus of the caller's for a loop that runs without start-up (tests).
  void useBus(std::unique_ptr<QXRManager> bus);

  // One pass of the loop; false once the quit message was taken.
  bool runCycle();

  // Pumps window messages, sleeping 100 ms between checks, until the time has passed
  // (1) or a key or a left or right mouse button was pressed (0).
  int WaitIntro(int seconds);

  // Services the host "MAIN" client offers the modules.
  // Ends the program with the given exit status (the quit message reaches the loop).
  void exitApplication(int exitStatus = 0);
  // The status bar of the main frame, or the start-up status window.
  void showStatus(const std::string& text);
  void hideStatusWindow();
  void closeStatusWindow();
  // Hands a scene table (a handle) to the document, when one exists.
  void attachDocument(uint32_t tableHandle);

  // Opens the configured help file with the desktop's viewer; false when the name is
  // not a file inside the program folder or the viewer cannot start.
  bool openHelp();

  bool isBatch() const { return commandLine_.isBatch(); }
  // Idle cycles are paced for drawing: the interactive program is, batch mode never.
  bool paced() const { return !isBatch(); }
  // A view is drawn in: the viewer's, once it made one; batch mode never has one.
  bool hasView() const { return viewer_ && !isBatch() && viewer_->hasView(); }
  // The main frame exists (the viewer creates and destroys it); never in batch mode.
  // Tests without a viewer set it themselves.
  void setMainWindow(bool exists) { mainWindow_ = exists; }
  bool hasMainWindow() const {
    if (isBatch()) return false;
    return viewer_ ? viewer_->hasMainWindow() : mainWindow_;
  }
  const CommandLineInfo& commandLine() const { return commandLine_; }
  QXRManager* bus() const { return bus_.get(); }
  MessageQueue& messages() { return messages_; }
  ErrorStatus& status() { return status_; }
  // The folder the help command uses (the program folder, or that of an opened file).
  const std::string& programFolder() const { return programFolder_; }

  // Records that the batch job failed, so that the program ends with a non-zero status.
  void markFailed() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  void startBus();
  bool unregister();
  void logSystem();
  void makeAbsolute(std::string& path) const;
  bool startInteractive();
  bool addStreams();
  bool startRender();
  bool writeStartMessages();
  bool writeLoadMessage();
  bool failNoDisplay();
  void finishInteractive();
  void pumpWindowMessages(bool& quit);
  void handleWindowMessage(lv::MSG& message);
  void renderStep();
  void paceCycle();
  void reportFailure(const std::string& text, uint32_t icon);
  // The exit status of the process: the quit message's, 1 after a recorded failure.
  int processStatus() const;

  CommandLineInfo commandLine_;
  std::unique_ptr<QXRManager> bus_;
  std::unique_ptr<StatusWindow> statusWindow_;
  std::unique_ptr<lv::HostServices> services_;
  std::vector<HostStreamFactory> hostStreams_;
  TableReceiver tableReceiver_ = nullptr;
  AppViewer* viewer_ = nullptr;
  MessageQueue messages_;
  ErrorStatus status_;
  std::string currentFolder_;
  std::string programFolder_;
  uint32_t handle_ = 0;  // this object in the process-wide handle table
  bool toolkit_ = false;  // the toolkit is initialised (interactive mode with a display)
  bool failed_ = false;
  bool mainWindow_ = false;
  bool ended_ = false;
  int exitStatus_ = 0;
};
