#pragma once
// The view: it holds the ports in numbered slots (a slot is also the port's render
// group), binds them to the render engine, draws one frame on request with the
// information overlay, keeps GDI mode for toolkit windows over a full-screen engine,
// and handles its own keys. The toolkit window around it (view_window.h) hands it
// the client size and state through ViewSurface; everything here runs without a display.
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/errorstatus.h"
#include "platform/msg.h"
#include "viewer/portparent.h"

class CPort;
class IRender;
class IRender2;
class CDskTbl;
class QXRManager;

// What the view asks of its toolkit window and of the program around it.
class ViewSurface {
 public:
  virtual ~ViewSurface() = default;
  virtual int clientWidth() const = 0;
  virtual int clientHeight() const = 0;
  virtual bool isIconic() const = 0;
  virtual bool keyDown(uint32_t virtualKey) const = 0;
  // Posts WM_COMMAND id to the main frame.
  virtual void postCommand(int id) = 0;
  virtual int messageBox(const std::string& text, const std::string& caption, uint32_t type) = 0;
  // The main frame's menu bar and whole window are drawn again (GDI mode starts).
  virtual void repaintMainWindow() {}
  // The cursor's display count is raised (show) or lowered (hide).
  virtual void showCursor(bool show) { (void)show; }
  virtual QXRManager* bus() const = 0;
  // The parent of the ports: the window's z-order of child ports and their capture.
  virtual PortParent& portParent() = 0;
  // The port holding the mouse capture, or null.
  virtual CPort* capturingPort() const { return nullptr; }
  // The document's current table, for the camera keys.
  virtual CDskTbl* currentScene() const { return nullptr; }
};

// " %c%04d.%03d": the sign, then the whole part and the thousandths of the rounded
// absolute value. NaN reads as 0 and values beyond the printable range are clamped.
const char* FormatSeconds(float seconds);

// One line of the info overlay and where it goes in the client area.
struct OverlayText {
  std::string text;
  int x = 0, y = 0;
};

class CViewWnd {
 public:
  explicit CViewWnd(ViewSurface& surface);
  ~CViewWnd();
  CViewWnd(const CViewWnd&) = delete;
  CViewWnd& operator=(const CViewWnd&) = delete;

  // The one view of the program, or null.
  static CViewWnd* current();

  void Redraw();
  int IsChanged();
  ErrorStatus SetRender(IRender* engine, IRender2* engine2);
  void ReleaseRender();
  // Takes the port (the view owns it from now on) into slot with the table.
  ErrorStatus AddPort(int slot, const std::string& name, CPort* port, CDskTbl* table);
  void RemovePort(int slot);
  void RemoveAllPorts();
  CPort* port(int slot) const;
  int portSlots() const { return static_cast<int>(ports_.size()); }
  // Every port lays itself out again over the client area.
  void LayoutPorts();
  // A mouse or key message to the capturing port, or to the top-most port under the
  // cursor (keys: the top-most port); 1 when a port handled it.
  int RoutePortMessage(const lv::MSG& message);
  ErrorStatus DrawFrame();
  ErrorStatus SetGdiMode(int on);
  ErrorStatus DrawText(const std::string& text, int x, int y, uint32_t colour);
  int OnKeyDown(const lv::MSG& message);

  // The preconditions of a frame: a valid engine, the window not minimised, and the
  // engine windowed or the view active.
  bool CanDraw() const;
  void OnActivate(bool active, bool otherIsView = false);
  // The document's "update all views": logged only (what changed redraws by itself).
  void OnUpdate(int hint);
  // A new client size; false when it is ignored (minimised, or a side below 64).
  bool OnSize(int width, int height);
  void OnMove();

  IRender* engine() const { return engine_; }
  IRender2* engine2() const { return engine2_; }
  bool isActive() const { return active_ != 0; }
  int infoFlag() const { return info_; }
  void setInfoFlag(int on) { info_ = on; }
  int infoMode() const { return infoMode_; }
  void setInfoMode(int mode) { infoMode_ = ((mode % 3) + 3) % 3; }
  int gdiRequests() const { return gdiCount_; }
  float frameTime() const { return frameTime_; }
  const ErrorStatus& status() const { return status_; }
  // The overlay: a line per port that gives one (asked with the info mode's word), in
  // slot order from (10, 10), 15 pixels apart; then the mode line at row firstLine.
  std::vector<OverlayText> PortLines();
  OverlayText ModeLine(int firstLine);

 private:
  bool engineValid() const;
  void logEngineFailure(const char* what);
  // Init of a port, remembering whether it can show its scene.
  ErrorStatus initPort(CPort& port, CDskTbl* table);
  void logGdiFailure(const ErrorStatus& status);
  void drawOverlay(int firstLine);
  int drawPortLines();
  void noteFinishedFrame();
  void changeFieldOfView(float delta, bool reset);
  void askTrace(int level);
  void writeInt(const char* path, int value);
  void toggleTimeBased();
  CPort* portAt(int x, int y) const;

  ViewSurface& surface_;
  int infoMode_ = 0;
  int info_ = 0;
  int active_ = 0;
  int changed_ = 1;
  int gdiCount_ = 0;
  float frameTime_ = 0.0f;
  IRender* engine_ = nullptr;
  IRender2* engine2_ = nullptr;
  std::vector<CPort*> ports_;
  // The ports whose Init failed: they show nothing.
  std::set<const CPort*> unshown_;
  ErrorStatus status_;
  // The last four intervals between finished frames; the frame time is their minimum.
  std::array<uint32_t, 4> intervals_{};
  size_t nextInterval_ = 0;
  bool timing_ = false;
  uint32_t lastFrame_ = 0;
};
