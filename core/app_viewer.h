#pragma once
// What the viewer (main frame, view, document and render engine) offers the application
// object. core/ holds the bus and the application's start-up and loop; the windows live
// above it, in the program's own folder, which installs its implementation of this seam
// before start-up. Without one (batch mode, tests) there is no window and no view.
#include <cstdint>
#include <memory>
#include <string>

#include "core/app_status.h"
#include "core/errorstatus.h"
#include "platform/msg.h"

class QXRStream;

class AppViewer {
 public:
  virtual ~AppViewer() = default;

  // Start-up, interactive mode only, in the order the application calls them.
  // The start-up status window: template 153 (normal) or 154 (intro).
  virtual std::unique_ptr<StatusWindow> makeStatusWindow(int templateId, const std::string& text) = 0;
  // The device layer test, the engine choice and its binding; false after a box.
  virtual bool bindEngine() = 0;
  // The main frame, the view and the document, hidden; false when frame or view is missing.
  virtual bool createWindows() = 0;
  virtual uint32_t mainWindowHandle() const = 0;
  virtual uint32_t viewHandle() const = 0;
  virtual uint32_t toolbarHandle() const = 0;
  // Creates the render device on the frame and the view and lets the view register it;
  // false after a box (the engine is then gone).
  virtual bool createRender(StatusWindow& status) = 0;
  // Switches to full screen when the configuration asks for it (after the intro).
  virtual void enterConfiguredFullScreen() = 0;
  // Opens a file as the document.
  virtual void openDocument(const std::string& path) = 0;
  // Shows the main frame, lets it report the view size and accept dropped files.
  virtual void showMainWindow() = 0;
  // Posts a command (WM_COMMAND id) to the main frame.
  virtual void postCommand(int id) = 0;

  // The run loop.
  virtual bool hasView() const = 0;
  virtual void redraw() = 0;
  virtual bool viewActive() const = 0;
  // The engine is valid, the view's window is not minimised, and the engine is windowed
  // or the view is active.
  virtual bool canRender() = 0;
  // A frame is due (the view changed or a port needs one).
  virtual bool frameDue() = 0;
  virtual bool playing() = 0;
  virtual void updateFrameSlider() = 0;
  virtual ErrorStatus drawFrame() = 0;
  // A window message just taken from the queue, before the streams see it: what key state
  // its handlers read follows the key messages taken so far.
  virtual void takeMessage(const lv::MSG& message) { (void)message; }
  // A window message no stream consumed: the view's own handling (keys, accelerators).
  virtual void offerToView(lv::MSG& message) = 0;

  // Services of the host "MAIN" client.
  virtual bool hasMainWindow() const = 0;
  virtual void attachTable(uint32_t tableHandle) = 0;
  // The status bar while the main frame is up; false when there is none.
  virtual bool showStatus(const std::string& text) = 0;
  // Ends the program through the main frame (its exit command); false without a frame.
  virtual bool postExit() = 0;
  // The scene tree window, when there is one: rebuilt after the scene's nodes changed,
  // its pictures shown anew after a node's hidden flag changed.
  virtual void refillSceneTree() {}
  virtual void updateTreeItem(int node) { (void)node; }
  // The main frame's camera selector shows the scene's cameras and the current one.
  virtual void refreshCameraSelector() {}
  // The stream of the frame's scene tree pane, null without one; start-up registers it
  // as "TREE" when the tree pane is configured.
  virtual QXRStream* treeStream() { return nullptr; }

  // Shut-down: whatever of frame, view, document and engine is still there.
  virtual void destroyWindows() = 0;
};
