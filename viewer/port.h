#pragma once
// CPort: a child window of the view that covers a fraction of it and owns one render
// group of the engine (a port's slot in the view is its group). The view keeps its
// ports in slots, creates them, hands them the engine, initialises and renders them
// once per frame; window messages reach a port through Dispatch.
#include <cstdint>
#include <string>

#include "core/errorstatus.h"
#include "platform/msg.h"
#include "viewer/portparent.h"

class CDskTbl;
class IRender;
class IRender2;

class CPort {
 public:
  CPort();
  virtual ~CPort();
  CPort(const CPort&) = delete;
  CPort& operator=(const CPort&) = delete;

  // 1. Stores group and name, clamps the fractions and creates the window over its
  // pixel rectangle; 0 when left >= right or top >= bottom, or the window cannot be
  // made. A port with an order is then placed by SetOrder, whose result is returned.
  virtual int Create(int group, const std::string& name, PortParent* parent);
  // 2. Destroys the window.
  virtual void Fini();
  // 3. Binds the port to a scene table; succeeds without work here.
  virtual ErrorStatus Init(CDskTbl* table);
  // 4. Draws the port's frame; succeeds without work here.
  virtual ErrorStatus Render();
  // 5. The group is not negative and the window exists.
  virtual int IsValid();
  // 6. On entry text may hold a mode word; on exit the port's info line (empty here).
  virtual void Info(std::string& text);
  // 7. Whether the port wants another frame (0 here).
  virtual int NeedsRedraw();
  // 8. Stores the order and places the window among its sibling ports: ascending order
  // from the bottom, a port above those of equal order. 0 when the walk meets a child
  // window that is not a port or the placement is refused.
  virtual int SetOrder(int order);
  // 9.
  virtual int GetOrder();

  // New fractions of the view's client area; the port is laid out again.
  void SetRect(float left, float top, float right, float bottom);
  // On the view's resize: the pixel rectangle follows the client area (valid ports).
  void Layout();
  // The engine the view binds (null unbinds). A port that keeps something of its own in
  // the engine releases it here, while the engine it drops still exists.
  virtual void SetRender(IRender* engine, IRender2* engine2) { engine_ = engine, engine2_ = engine2; }

  // Window messages as the view forwards them; 1 when the port handled the message.
  int Dispatch(const lv::MSG& message);
  virtual void OnLButtonDown() {}
  virtual void OnLButtonUp() {}
  virtual void OnRButtonDown() {}
  virtual void OnRButtonUp() {}
  virtual void OnMouseMove() {}
  virtual void OnMouseWheel(int delta) { (void)delta; }
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) { (void)key, (void)repeat, (void)flags; }
  virtual void OnLButtonDblClk() {}
  // Erasing the background is suppressed for every port: 1 without painting.
  int OnEraseBkgnd() { return 1; }

  const std::string& name() const { return name_; }
  int group() const { return group_; }
  float left() const { return left_; }
  float top() const { return top_; }
  float right() const { return right_; }
  float bottom() const { return bottom_; }
  const PortPixels& pixels() const { return pixels_; }
  bool windowExists() const { return window_; }
  PortParent* parent() const { return parent_; }
  IRender* engine() const { return engine_; }
  IRender2* engine2() const { return engine2_; }

 protected:
  // Destroys the window (it leaves the parent's z-order); the group stays.
  void DestroyWindow();
  // "<step><engine text>" under code, as the render failures read.
  ErrorStatus EngineFailure(int32_t code, const char* step) const;
  // An uninitialised port (negative group or no window): 0x88762713 with its text.
  static ErrorStatus NotInitialized();

  std::string name_;
  int group_ = -1;
  int order_ = 0;
  float left_ = 0.0f, top_ = 0.0f, right_ = 1.0f, bottom_ = 1.0f;
  PortPixels pixels_;
  IRender* engine_ = nullptr;
  IRender2* engine2_ = nullptr;

 private:
  PortPixels ComputePixels() const;

  PortParent* parent_ = nullptr;
  bool window_ = false;
};

// Renders the child ports of parent from the bottom of the z-order to the top (the
// top-most is drawn last), skipping child windows that are not ports. The first
// failure stops the walk: "Render Port <name> failed", then "\n" and its own text when
// that is not empty, under its code.
ErrorStatus RenderChildPorts(const PortParent& parent);
