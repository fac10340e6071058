#pragma once
// Replacing the running render engine with another engine file while the program runs
// (command 32825, F8). The steps work through EngineHost, which the program implements
// over its engine binding, view and frame, so they are tested without a display.
#include <cstdint>
#include <string>

#include "core/errorstatus.h"

class IRender;

// The mode an engine is (re)created in.
struct EngineMode {
  uint32_t width = 0, height = 0, bitsPerPixel = 0;
  bool fullScreen = false;
  // The full-screen device by name (empty: the engine's own choice).
  std::string device;
};

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // The running engine (null without one) and its file.
  virtual IRender* engine() const = 0;
  virtual std::string enginePath() const = 0;
  // Loads an engine file as the candidate; false, with nothing kept, when it has no
  // usable descriptor or instance.
  virtual bool loadCandidate(const std::string& path) = 0;
  // Creates the candidate windowed on the frame and the view in that mode. On failure
  // the status reads "Render Creation failed\n" with the engine's text, and the
  // candidate is destroyed and its file unloaded.
  virtual ErrorStatus createCandidate(const EngineMode& mode) = 0;
  // The candidate becomes the program's engine (the running one was released before).
  virtual void adoptCandidate() = 0;
  // The running engine leaves the view, is destroyed and its file unloaded.
  virtual void releaseEngine() = 0;
  // The program's engine is bound to the view and gives the strip callbacks.
  virtual void bindEngine() = 0;
  // The saved mode (registry: Display/Fullscreen, Fullscreen/Width, Height, BPP, Device).
  virtual EngineMode savedMode() const = 0;
  virtual void showStatus(const std::string& text) = 0;
  virtual void hideStatus() = 0;
  virtual void showBox(const std::string& text, uint32_t icon) = 0;
  // The full-screen toggle (command 4008).
  virtual void toggleFullScreen() = 0;
  // After a switch: the frame shows its size, redraws its menu bar and repaints.
  virtual void refreshFrame() = 0;
};

// 1 when the engine file at path runs now, 0 when nothing changed or the switch failed.
// A new engine whose Create fails gives way to the previous engine again, recreated in
// its old mode (its render options back at their defaults, as any reload gives them);
// only when that fails too does the program stay without an engine.
int EngineSwitch(EngineHost& host, const std::string& path);

// The file name with its extension, without its folder.
std::string engineFileName(const std::string& path);
