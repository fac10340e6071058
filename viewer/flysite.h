#pragma once
// What the navigation controller needs of the window its port lives in beyond the
// port's own seam: the pointer (read and warped, in the view's client coordinates),
// the cursor shape and visibility, the asynchronous key state, a key posted back to
// the application's queue, and who holds the mouse capture. The view window
// implements it; the controller stays free of the toolkit.
#include <cstdint>
#include <string>

class CPort;

// The cursors a port can show; a name that is none of ours gives the arrow.
enum class FlyCursor { Arrow, Hand, Cross, Drag, LeftRight, Link };
FlyCursor flyCursorNamed(const std::string& name);

class FlySite {
 public:
  virtual ~FlySite() = default;
  virtual void pointerPosition(int& x, int& y) const = 0;
  virtual void warpPointer(int x, int y) = 0;
  // "HAND" (the system hand), an application cursor ("CUR_CROSS", "CUR_DRAG", "CUR_LR",
  // "CUR_LINK"), or the arrow for an empty or unknown name.
  virtual void setPortCursor(const std::string& name) = 0;
  virtual void showCursor(bool show) = 0;
  virtual bool keyDown(uint32_t virtualKey) const = 0;
  // The pointer (client coordinates) and Shift, Ctrl and Alt together, as a navigation
  // step reads them every frame; a window that can read them at once says so here.
  struct PointerAndKeys {
    int x = 0, y = 0;
    bool shift = false, ctrl = false, alt = false;
  };
  virtual PointerAndKeys pointerAndKeys() const;
  // WM_KEYDOWN with the key, queued for the run loop as a posted thread message.
  virtual void postKeyDown(uint32_t virtualKey) = 0;
  // The port holding the mouse capture, or null (the toolkit may take it away).
  virtual CPort* capturingPort() const = 0;
};
