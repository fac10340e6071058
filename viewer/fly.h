#pragma once
// IFlyController, the stream "CONTROL": turns the mouse, the keys and bus commands into
// motion of the current camera or node of one 3D port. The port forwards its mouse and
// key events; once per idle cycle the controller reports the mouse to the modules
// (":MAIN.MOUSE.*"), reports the motion (":MAIN.CONTROL.DMOV") and applies it through
// the scene's camera motion.
#include <cstdint>
#include <string>

#include "stream.h"
#include "viewer/flyevents.h"
#include "viewer/flystep.h"

class CDskTbl;
class CPort;
class FlySite;

// The controller base: a stream whose operations do nothing, and the port's input
// operations with empty bodies.
class CController : public QXRClient {
 public:
  virtual int attach(CPort* port, CDskTbl* table) = 0;
  virtual void idle() {}
  virtual void OnLButtonUp() {}
  virtual void OnLButtonDown() {}
  virtual void OnRButtonUp() {}
  virtual void OnRButtonDown() {}
  virtual void OnMouseMove() {}
  virtual void OnMouseWheel(int delta) { (void)delta; }
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { (void)key, (void)repeat, (void)flags; }
  // The cursor in the port's client coordinates.
  virtual void CursorPosition(int& x, int& y);
  virtual int Moving() { return 0; }

 protected:
  // A position in the view window's client coordinates made one in the port's.
  void toPortPosition(int& x, int& y) const;

  CPort* port_ = nullptr;
  CDskTbl* table_ = nullptr;
  FlySite* site_ = nullptr;
};

class IFlyController : public CController {
 public:
  // The motion modes of the scene's camera motion that Tab cycles through. In mode 0 a
  // sideways drag turns the node about its vertical (z) axis and an upward drag about
  // its x axis: a camera pans and tilts. Mode 1 hands the drag to the x and y angles
  // unchanged (for a camera: tilt and roll), the controller's general default.
  static constexpr int kPanTiltMode = 0;
  static constexpr int kDefaultMode = 1;

  // Registers the object on bus as "CONTROL" (the bus owns it); when that fails the box
  // "Invalid QXR!" is shown. motionMode is the mode the first drag moves in.
  explicit IFlyController(QXRManager& bus, int motionMode = kDefaultMode);
  ~IFlyController() override;
  IFlyController(const IFlyController&) = delete;
  IFlyController& operator=(const IFlyController&) = delete;

  int systemMessage(MSG* message) override;
  int handleMessage() override;
  int handleCycle() override;

  int attach(CPort* port, CDskTbl* table) override;
  void OnLButtonUp() override;
  void OnLButtonDown() override;
  void OnRButtonUp() override;
  void OnRButtonDown() override;
  void OnMouseMove() override;
  void OnMouseWheel(int delta) override;
  void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
  void CursorPosition(int& x, int& y) override;
  int Moving() override { return drag_; }

  // The port lets go: the capture the controller holds is released.
  void Detach();

  bool registered() const { return registered_; }
  bool holdsCapture() const { return captured_; }
  int motionMode() const { return motionMode_; }
  int pendingEvent() const { return pending_.next(); }
  const FlyState& state() const { return state_; }

 private:
  // CONTROL vocabulary (fly.cpp).
  int readMove();
  int buttons(bool down);
  int target(const char* kind);
  int cursorCommand(const char* what);
  int modify(const char* which);
  int findNode(const std::string& name) const;

  // Mouse and cursor (fly_mouse.cpp).
  void saveUndoPoint();
  void startDrag();
  void endDrag();
  // atEnd: the current node stops where its last motion sends it, not where the frames
  // have got to.
  void resetMotion(bool atEnd = false);
  void setCursor();
  void holdCapture();
  void releaseCapture();
  void syncCapture();
  // The travel to a cursor position in the port's coordinates; where the drag wraps the
  // cursor round, x and y become the place it is moved to.
  void followCursor(int& x, int& y);

  // The cycle (fly_cycle.cpp).
  bool movable() const;
  FlyInput readInput();
  void move(const FlyInput& input);
  void lastDragStep();
  void reportMouse();
  void applyTargets();
  void sendPose();
  void send(const char* path, int a, int b, int c);

  bool registered_ = false;
  bool captured_ = false;
  int shiftEnabled_ = 1, ctrlEnabled_ = 1, altEnabled_ = 1;
  int drag_ = 0;
  int wrap_ = 0;
  int moved_ = 0;
  // The mouse events the next cycles report, one a cycle.
  FlyEvents pending_;
  int motionMode_ = kDefaultMode;
  int cursorX_ = 0, cursorY_ = 0;
  int unwrappedX_ = 0, unwrappedY_ = 0;
  int previousX_ = 0, previousY_ = 0;
  int deltaX_ = 0, deltaY_ = 0;
  FlyState state_;
  // Target nodes by index; -1 is none (node 0 can be a target too).
  int mouseTarget_ = -1, joystickTarget_ = -1, keyboardTarget_ = -1;
};
