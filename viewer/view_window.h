#pragma once
// The toolkit window of the view: the engine draws into it (lv::HostWindow, named by a
// window handle), the ports live in its z-order (PortParent), and the view's logic
// (CViewWnd) gets its size, state and keys through ViewSurface.
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <memory>

#include "platform/ddraw/hostwindow.h"
#include "viewer/flysite.h"
#include "viewer/mainwnd_commands.h"
#include "viewer/portparent.h"
#include "viewer/view.h"

class CMainWnd;

class ViewWindow final : public wxWindow, public lv::HostWindow, public ViewSurface, public FlySite {
 public:
  ViewWindow(CMainWnd* frame, QXRManager* (*bus)(), CDskTbl* (*scene)());
  ~ViewWindow() override;

  CViewWnd& view() { return *view_; }
  HWND handle() const { return handle_; }

  // lv::HostWindow
  ::RECT clientRect() const override;
  lv::POINT clientOrigin() const override;
  void present(const uint32_t* pixels, int width, int height, int pitch) override;
  void setFullScreen(bool on) override;
  bool isFullScreen() const override;
  bool isKeyDown(uint32_t virtualKey) const override { return keyDown(virtualKey); }
  // Queued to the run loop, which offers it to the view like the toolkit's own keys.
  bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  int messageBox(const std::string& text, const std::string& caption, uint32_t type) override;
  void* dialogParent() const override;
  int presentCount() const override { return presents_; }

  // ViewSurface
  int clientWidth() const override { return GetClientSize().x; }
  int clientHeight() const override { return GetClientSize().y; }
  bool isIconic() const override;
  bool keyDown(uint32_t virtualKey) const override;
  // A key message taken from the run loop's queue, before anything handles it: Ctrl and
  // Shift then count as down for that message's handlers even when the key is already up.
  void noteKeyMessage(uint32_t message, uintptr_t virtualKey);
  // Back on the frame the live state decides again: a modifier let go while another
  // program had the keys sent this program no message.
  void forgetKeyMessages() { taken_ = QueuedModifiers(); }
  void postCommand(int id) override;
  void repaintMainWindow() override;
  void showCursor(bool show) override;
  QXRManager* bus() const override { return bus_ ? bus_() : nullptr; }
  PortParent& portParent() override { return ports_; }
  CPort* capturingPort() const override { return ports_.capture(); }
  CDskTbl* currentScene() const override { return scene_ ? scene_() : nullptr; }

  // FlySite (fly_window.cpp); keyDown, showCursor and capturingPort serve both seams.
  void pointerPosition(int& x, int& y) const override;
  PointerAndKeys pointerAndKeys() const override;
  void warpPointer(int x, int y) override;
  void setPortCursor(const std::string& name) override;
  void postKeyDown(uint32_t virtualKey) override;

 private:
  // The ports' parent: the z-order list of PortHost over this window's client area.
  class Ports final : public PortHost {
   public:
    explicit Ports(ViewWindow& window) : window_(window) {}
    PortPixels clientRect() const override;
    void postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void setCapture(CPort* port) override;
    FlySite* flySite() override { return &window_; }

   private:
    ViewWindow& window_;
  };

  void onPaint(wxPaintEvent& event);
  bool paintsWholeClient() const;
  void onSize(wxSizeEvent& event);
  void onMove(wxMoveEvent& event);
  void onFocus(wxFocusEvent& event);
  void onCaptureLost(wxMouseCaptureLostEvent& event);
  void drawPaused(wxDC& dc);

  CMainWnd* frame_;
  QXRManager* (*bus_)();
  CDskTbl* (*scene_)();
  Ports ports_;
  std::unique_ptr<CViewWnd> view_;
  HWND handle_ = 0;
  // The paint in progress: a frame presented during it is painted into it.
  wxDC* paintDC_ = nullptr;
  // The navigation cursor, and whether the cursor is shown at all.
  wxCursor portCursor_;
  bool cursorShown_ = true;
  int presents_ = 0;
  // Ctrl and Shift as the key messages taken so far left them.
  QueuedModifiers taken_;
};
