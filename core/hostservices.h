#pragma once
// What the bus and the host's "MAIN" client need from the application around them.
// Start-up installs the program's implementation (main frame, document, view, status
// window); without one, the default below serves batch runs and tests: it has no
// window, records an exit request and the last status text, and ignores the rest.
#include <cstdint>
#include <string>

namespace lv {

class HostServices {
 public:
  virtual ~HostServices() = default;

  // A main frame or the start-up status window is on screen. Waits that only keep a
  // window readable (":MAIN.EXIT" with a time) take no time without one.
  virtual bool hasWindow() { return false; }
  // Ends the program in every mode: with a main frame the exit command goes to it,
  // otherwise the run loop is told to quit. Must never depend on a window existing.
  virtual void postExit() { exitRequested_ = true; }
  // Hands a scene table (a live handle, already checked) to the document, when there is one.
  virtual void attachTable(uint32_t tableHandle) { (void)tableHandle; }
  // Marks the view changed so that the run loop renders one frame.
  virtual void redrawView() {}
  // Draws a frame at once, when a view exists.
  virtual void drawFrameNow() {}
  // The main frame's camera selector shows the scene's cameras and the current one.
  virtual void refreshCameraSelector() {}
  // The scene tree window is filled again from the current table, keeping its current node.
  virtual void refillSceneTree() {}
  // The scene tree window shows a node's hidden state anew.
  virtual void updateTreeItem(int node) { (void)node; }
  // Status bar of the main frame, or the start-up status window.
  virtual void showStatus(const char* text) { lastStatus_ = text ? text : ""; }
  // The first display device and the screen size; false when there is no display.
  virtual bool displayInfo(std::string& description, int& width, int& height) {
    (void)description, (void)width, (void)height;
    return false;
  }

  bool exitRequested() const { return exitRequested_; }
  void clearExitRequest() { exitRequested_ = false; }
  const std::string& lastStatus() const { return lastStatus_; }

 private:
  bool exitRequested_ = false;
  std::string lastStatus_;
};

// The installed services, or the built-in default.
HostServices& hostServices();
// Installs the program's services (null restores the default). The caller keeps ownership.
void setHostServices(HostServices* services);

}  // namespace lv
