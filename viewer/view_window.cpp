/*
 * Joins the view's logic to a real toolkit window. Paint, size, move and focus events are passed
 * on to the CViewWnd, which asks back through this object for size, keys and ports. A finished
 * frame arrives in present(), and paintDC_ decides its way out: set only while onPaint draws, it
 * sends the frame into the running paint, otherwise the frame goes straight to the client area.
 * Mouse capture is kept in step between the port list and the toolkit.
 */
#include "viewer/view_window.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/trace.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "viewer/app_events.h"
#include "viewer/framepaint.h"
#include "viewer/mainwnd.h"
#include "viewer/port.h"
#include "viewer/view_keys.h"

namespace {
constexpr uint32_t kYellow = 0x00FFFF;  // 0x00BBGGRR
}

ViewWindow::ViewWindow(CMainWnd* frame, QXRManager* (*bus)(), CDskTbl* (*scene)())
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      frame_(frame),
      bus_(bus),
      scene_(scene),
      ports_(*this) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);  // background erase is suppressed
  // The view receives this object as its surface, so ports_ must exist by now; the initialiser
  // list has built it.
  view_ = std::make_unique<CViewWnd>(*this);
  // With several base classes the HostWindow part has its own address, so the cast settles which
  // pointer the handle names.
  handle_ = lvHandleCreate(static_cast<lv::HostWindow*>(this), LV_HANDLE_WINDOW);
  Bind(wxEVT_PAINT, &ViewWindow::onPaint, this);
  Bind(wxEVT_SIZE, &ViewWindow::onSize, this);
  Bind(wxEVT_MOVE, &ViewWindow::onMove, this);
  Bind(wxEVT_SET_FOCUS, &ViewWindow::onFocus, this);
  Bind(wxEVT_KILL_FOCUS, &ViewWindow::onFocus, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &ViewWindow::onCaptureLost, this);
}

ViewWindow::~ViewWindow() {
  // The view goes first, while the handle and ports_ still exist.
  view_.reset();
  lvHandleRelease(handle_, LV_HANDLE_WINDOW);
}

::RECT ViewWindow::clientRect() const {
  wxSize size = GetClientSize();
  return ::RECT{0, 0, size.x, size.y};
}

lv::POINT ViewWindow::clientOrigin() const {
  // A hidden frame has no place on the screen yet (start-up creates the engine then).
  if (!GetParent()->IsShown()) return lv::POINT{0, 0};
  wxPoint origin = ClientToScreen(wxPoint(0, 0));
  return lv::POINT{origin.x, origin.y};
}

void ViewWindow::present(const uint32_t* pixels, int width, int height, int pitch) {
  if (width <= 0 || height <= 0) return;
  ++presents_;
  // Inside a paint the frame goes into the paint's context (what the toolkit shows).
  if (paintDC_) {
    paintFrame(*paintDC_, pixels, width, height, pitch);
    return;
  }
  {
    // The inner block ends this context before sendPaintsToServer() runs, so its drawing is
    // complete by then.
    wxClientDC dc(this);
    paintFrame(dc, pixels, width, height, pitch);
  }
  sendPaintsToServer();
}

void ViewWindow::setFullScreen(bool on) { frame_->ShowFullScreen(on); }

bool ViewWindow::isFullScreen() const { return frame_->IsFullScreen(); }

int ViewWindow::messageBox(const std::string& text, const std::string& caption, uint32_t type) {
  // The lv:: is needed: the bare name would find this method and call it without end.
  return lv::messageBox(text, caption, type);
}

void* ViewWindow::dialogParent() const { return frame_; }

bool ViewWindow::isIconic() const { return frame_->IsIconized(); }

// The live state alone misses a quick Ctrl+key: its message is handled after both keys
// are up again, and the key would then count as a plain one.
bool ViewWindow::keyDown(uint32_t virtualKey) const {
  // The noted modifiers can only add a "down"; when they say nothing, the live state below still
  // decides.
  if (virtualKey == lv::VK_CONTROL && taken_.ctrl()) return true;
  if (virtualKey == lv::VK_SHIFT && taken_.shift()) return true;
  int key = toolkitKeyOf(virtualKey);
  return key != 0 && wxGetKeyState(static_cast<wxKeyCode>(key));
}

void ViewWindow::postCommand(int id) { frame_->PostCommand(id); }

void ViewWindow::repaintMainWindow() {
  frame_->Refresh(true);
  // Refresh only marks the frame as needing a paint; Update carries it out before returning.
  frame_->Update();
}

void ViewWindow::showCursor(bool show) {
  cursorShown_ = show;
  SetCursor(show ? portCursor_ : wxCursor(wxCURSOR_BLANK));
}

PortPixels ViewWindow::Ports::clientRect() const {
  wxSize size = window_.GetClientSize();
  return PortPixels{0, 0, size.x, size.y};
}

void ViewWindow::Ports::postToFrame(uint32_t message, uintptr_t wParam, intptr_t) {
  // The command id is the low word: 0x00010065 posts 0x65. Messages other than WM_COMMAND are
  // dropped.
  if (message == lv::WM_COMMAND) window_.postCommand(static_cast<int>(wParam & 0xFFFF));
}

void ViewWindow::Ports::setCapture(CPort* port) {
  PortHost::setCapture(port);
  // The HasCapture tests keep toolkit calls paired: handing the capture from one port to another
  // takes the mouse once, and it is released only if held.
  if (port && !window_.HasCapture()) window_.CaptureMouse();
  if (!port && window_.HasCapture()) window_.ReleaseMouse();
}

// Calls the base version directly, since the toolkit has already taken the mouse away and only the
// port list needs clearing.
void ViewWindow::onCaptureLost(wxMouseCaptureLostEvent&) { ports_.PortHost::setCapture(nullptr); }

void ViewWindow::onPaint(wxPaintEvent&) {
  // The toolkit expects a paint handler to create this context even when nothing is drawn, so it
  // comes before the early return.
  wxPaintDC dc(this);
  if (traceLevel() > 2) traceLog("OnDraw\n");
  // A paint reaches only the part that was uncovered (a closing drop-down list, a menu):
  // a change made just before it must still reach the rest of the window.
  const bool changed = view_->IsChanged() != 0;
  // Follows the reading of IsChanged(), so that "changed" cannot reflect this paint's own request.
  view_->Redraw();
  if (!view_->CanDraw()) {
    drawPaused(dc);
    return;
  }
  paintDC_ = &dc;
  ErrorStatus status = view_->DrawFrame();
  // dc dies with this handler; a later present() would otherwise draw through a dangling pointer.
  paintDC_ = nullptr;
  if (status.code != 0) traceLog("%s\n", status.text.c_str());
  if (changed && !paintsWholeClient()) view_->Redraw();
}

bool ViewWindow::paintsWholeClient() const {
  const wxSize size = GetClientSize();
  // Contains() gives wxInRegion only for full cover. With an 800 by 600 client and a 200 by 100
  // patch uncovered it reports a partial overlap, hence false. The update region is meaningful
  // only during a paint.
  return GetUpdateRegion().Contains(wxRect(0, 0, size.x, size.y)) == wxInRegion;
}

void ViewWindow::drawPaused(wxDC& dc) {
  dc.SetBackground(*wxBLACK_BRUSH);
  dc.Clear();
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawText("PAUSED", 2, 1);
  // Red is the low byte, so 0x00FFFF splits into red 255, green 255, blue 0.
  dc.SetTextForeground(wxColour(kYellow & 0xFF, (kYellow >> 8) & 0xFF, (kYellow >> 16) & 0xFF));
  dc.DrawText("PAUSED", 1, 0);
}

void ViewWindow::onSize(wxSizeEvent& event) {
  wxSize size = event.GetSize();
  view_->OnSize(size.x, size.y);
  event.Skip();
}

void ViewWindow::onMove(wxMoveEvent& event) {
  view_->OnMove();
  event.Skip();
}

void ViewWindow::onFocus(wxFocusEvent& event) {
  // One handler is bound to both focus events; the type tells gain from loss. Skip() then lets the
  // toolkit do its own focus work.
  bool active = event.GetEventType() == wxEVT_SET_FOCUS;
  view_->OnActivate(active);
  event.Skip();
}

bool ViewWindow::postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The message is only queued here, so true does not mean that it has been handled.
  postThreadMessage(message, wParam, lParam);
  return true;
}
