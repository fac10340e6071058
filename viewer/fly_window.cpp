// The view window's side of the navigation controller: the pointer, the cursors and
// the posted keys.
#include <wx/cursor.h>
#include <wx/utils.h>

#include "viewer/app_events.h"
#include "viewer/pointerquery.h"
#include "viewer/view_window.h"

namespace {
// Our application cursors as stock shapes of the toolkit.
wxCursor cursorNamed(const std::string& name) {
  switch (flyCursorNamed(name)) {
    case FlyCursor::Hand: return wxCursor(wxCURSOR_HAND);
    case FlyCursor::Cross: return wxCursor(wxCURSOR_CROSS);
    case FlyCursor::Drag: return wxCursor(wxCURSOR_SIZING);
    case FlyCursor::LeftRight: return wxCursor(wxCURSOR_SIZEWE);
    case FlyCursor::Link: return wxCursor(wxCURSOR_BULLSEYE);
    case FlyCursor::Arrow: break;
  }
  return wxCursor(wxCURSOR_ARROW);
}
}  // namespace

void ViewWindow::pointerPosition(int& x, int& y) const {
  const wxPoint at = ScreenToClient(wxGetMousePosition());
  x = at.x;
  y = at.y;
}

FlySite::PointerAndKeys ViewWindow::pointerAndKeys() const {
  const PointerQuery query = queryPointer(*this);
  if (!query.valid) return FlySite::pointerAndKeys();
  PointerAndKeys now;
  now.x = query.x, now.y = query.y;
  // As keyDown has them: a Ctrl or Shift message taken counts even once the key is up.
  now.shift = query.shift || taken_.shift();
  now.ctrl = query.ctrl || taken_.ctrl();
  now.alt = query.alt;
  return now;
}

void ViewWindow::noteKeyMessage(uint32_t message, uintptr_t virtualKey) {
  taken_.note(message, virtualKey);
  forgetModifierMap();
}

void ViewWindow::warpPointer(int x, int y) { WarpPointer(x, y); }

void ViewWindow::setPortCursor(const std::string& name) {
  portCursor_ = cursorNamed(name);
  if (cursorShown_) SetCursor(portCursor_);
}

void ViewWindow::postKeyDown(uint32_t virtualKey) { postThreadMessage(lv::WM_KEYDOWN, virtualKey, 1); }
