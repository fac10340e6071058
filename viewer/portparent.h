#pragma once
// What a port needs from the window it lives in. Ports are our own objects inside the
// one view window, not toolkit windows: the view implements this seam (client area,
// the z-order of its child ports, posting to the main frame, mouse capture and focus),
// so the ports stay free of the toolkit and are tested without a display.
#include <cstdint>
#include <vector>

class CPort;
class FlySite;

// A rectangle in the view's client coordinates (right and bottom exclusive).
struct PortPixels {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const PortPixels&) const = default;
};

class PortParent {
 public:
  virtual ~PortParent() = default;

  // The client area the ports' fractions refer to.
  virtual PortPixels clientRect() const = 0;

  // The port's window is created as a child: it joins the top of the z-order. False
  // when the window cannot be created.
  virtual bool addChild(CPort& port) = 0;
  // The port's window is destroyed: it leaves the z-order (and the capture and focus).
  virtual void removeChild(CPort& port) = 0;
  // The child windows from the bottom of the z-order to the top; a child window that is
  // not a port appears as null.
  virtual std::vector<CPort*> children() const = 0;
  // Places port directly below `above` (at the top when above is null) without moving,
  // sizing or change notices; false when the placement is refused.
  virtual bool placeBelow(CPort& port, CPort* above) = 0;

  // Posts a window message to the main frame that owns the view (a bit button's
  // WM_COMMAND reaches the frame's command handling this way).
  virtual void postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

  // Mouse capture by a port (null releases it) and the keyboard focus.
  virtual void setCapture(CPort* port) = 0;
  virtual void setFocus(CPort& port) = 0;

  // The pointer, cursor and key state for a port's navigation controller; null where
  // there is no window behind the parent.
  virtual FlySite* flySite() { return nullptr; }
};

// A parent that keeps the z-order list itself, with a fixed client area: the view
// window can build on it, and the tools and tests use it as it is. Posted messages,
// the capture and the focus are recorded.
class PortHost : public PortParent {
 public:
  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };

  explicit PortHost(PortPixels client = {0, 0, 640, 480}) : client_(client) {}

  PortPixels clientRect() const override { return client_; }
  void setClientRect(const PortPixels& client) { client_ = client; }

  bool addChild(CPort& port) override;
  void removeChild(CPort& port) override;
  std::vector<CPort*> children() const override { return children_; }
  bool placeBelow(CPort& port, CPort* above) override;
  // A child window that is not a port (it ends an order walk); for tests.
  void addForeignChild() { children_.push_back(nullptr); }

  void postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void setCapture(CPort* port) override { capture_ = port; }
  void setFocus(CPort& port) override { focus_ = &port; }

  const std::vector<Posted>& posted() const { return posted_; }
  CPort* capture() const { return capture_; }
  CPort* focus() const { return focus_; }

 private:
  PortPixels client_;
  std::vector<CPort*> children_;
  std::vector<Posted> posted_;
  CPort* capture_ = nullptr;
  CPort* focus_ = nullptr;
};
