#pragma once
// Full screen on and off (command 4008, Alt+Enter; 32826, Escape, leaves it), placing the
// main frame for the engine's mode (FitFrameToMode), and the engine's two option commands
// (40022 F10 "Screen", 40021 F11 render options). The frame is reached through
// FrameSite, so the steps run without a display.
#include <cstdint>
#include <string>

#include "core/errorstatus.h"

class IRender;
class IRender2;
class CViewWnd;

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

class FrameSite {
 public:
  virtual ~FrameSite() = default;
  // The frame's window rectangle and the view's client rectangle, on the screen.
  virtual ScreenRect frameRect() const = 0;
  virtual ScreenRect viewClientRect() const = 0;
  // The screen holding the point (the first screen when none does). Full screen keeps
  // the desktop's resolution: the engine's mode is shown over the whole of that screen.
  virtual ScreenRect screenAt(int x, int y) const = 0;
  // True while the toolkit shows the frame full screen: without border, caption, menu
  // and bars the view alone fills the frame, even while the window manager is still
  // applying it and the rectangles read above still have the windowed layout.
  virtual bool viewFillsFrame() const = 0;
  // Moves and sizes the frame (and repaints it).
  virtual void placeFrame(const ScreenRect& rect) = 0;
  virtual void showBox(const std::string& text, uint32_t icon) = 0;
};

// The frame rectangle that makes the view's client area exactly `client`: the wanted
// rectangle widened by the distances between the frame's window rectangle and the
// view's client rectangle now.
ScreenRect frameRectForClient(const ScreenRect& client, const ScreenRect& frame, const ScreenRect& viewClient);

class FullScreenSwitch;
// The program's one switch: it holds the frame rectangle remembered on entering.
FullScreenSwitch& programFullScreen();

class FullScreenSwitch {
 public:
  // The toggle of command 4008 (needs a valid engine).
  void Toggle(IRender* engine, CViewWnd& view, FrameSite& frame);
  // Command 32826: the toggle, only while the engine is valid and full screen.
  void Leave(IRender* engine, CViewWnd& view, FrameSite& frame);
  // Windowed: back to the rectangle remembered on entering; full screen: the view's
  // client area covers the screen of the full-screen device's origin (the second
  // interface reports it; the screen's origin without one).
  void FitFrameToMode(IRender* engine, FrameSite& frame, IRender2* engine2 = nullptr);
  // 40022 and 40021; a failure without a text reads "<name>: Memory problems...".
  void SetScreenOptions(IRender* engine, FrameSite& frame, IRender2* engine2 = nullptr);
  void SetRenderOptions(IRender* engine, FrameSite& frame);

  const ScreenRect& remembered() const { return remembered_; }
  bool hasRemembered() const { return haveRemembered_; }

 private:
  ScreenRect remembered_;
  bool haveRemembered_ = false;
};
