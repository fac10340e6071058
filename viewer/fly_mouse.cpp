// IFlyController: the port's mouse and keys, the drag, the cursor and its wrapping
// inside the port, and the one mouse capture the controller may hold.
#include <cmath>

#include "bus.h"
#include "core/config.h"
#include "core/trace.h"
#include "scene/scenetables.h"
#include "viewer/fly.h"
#include "viewer/flysite.h"
#include "viewer/port.h"

namespace {
// A port narrower or lower than this has no room to wrap the cursor in.
constexpr int kSmallestWrapSide = 4;

// Moves v back inside [low, high] by the width of that range; true when it moved.
bool wrapInto(int& v, int low, int high) {
  const int span = high - low;
  if (v < low) return v += span, true;
  if (v > high) return v -= span, true;
  return false;
}
}  // namespace

void IFlyController::holdCapture() {
  syncCapture();
  if (captured_ || !port_ || !port_->parent()) return;
  port_->parent()->setCapture(port_);
  captured_ = true;
}

void IFlyController::releaseCapture() {
  syncCapture();
  if (!captured_) return;
  captured_ = false;
  if (port_ && port_->parent()) port_->parent()->setCapture(nullptr);
}

void IFlyController::syncCapture() {
  // The toolkit may end a capture on its own (a dialog, another window's grab): the
  // controller then holds nothing to release.
  if (captured_ && site_ && site_->capturingPort() != port_) captured_ = false;
}

void IFlyController::setCursor() {
  const ConfigSettings& cfg = configSettings();
  traceLog("SetCursor %d\n", drag_);
  if (!site_) return;
  if (!drag_)
    site_->setPortCursor("");
  else
    site_->setPortCursor(cfg.horizontalMove ? "CUR_LR" : cfg.localMode ? "CUR_DRAG" : "CUR_CROSS");
}

void IFlyController::resetMotion(bool atEnd) {
  CController::CursorPosition(cursorX_, cursorY_);
  unwrappedX_ = unwrappedY_ = previousX_ = previousY_ = deltaX_ = deltaY_ = 0;
  state_.smoothed = CVector();
  if (!table_) return;
  SceneTables tables(table_);
  if (tables.transforms) tables.TouchCurrentNode(atEnd);
}

void IFlyController::saveUndoPoint() {
  if (!bus) return;
  bus->writePath(":TRACK.UNDO.SAVE");
  bus->writeInt(0);
}

void IFlyController::startDrag() {
  resetMotion();
  drag_ = wrap_ = 1;
  state_.height = 0.0f;
  holdCapture();
  // The pose before the drag is kept too, so that undoing the first drag (or one after
  // a change that saved nothing, such as Page Up) has a step to return to. The track
  // adds no step when nothing changed since its last one.
  saveUndoPoint();
}

void IFlyController::endDrag() {
  lastDragStep();
  drag_ = wrap_ = 0;
  releaseCapture();
  // The view stops where the drag sent it, as at a release: left moving, the last
  // turn's rate would carry it on.
  resetMotion(true);
  saveUndoPoint();
}

void IFlyController::OnLButtonDown() {
  if (!configSettings().mouseEnable) return;
  if (drag_)
    endDrag();
  else
    startDrag();
  setCursor();
  pending_.button(513, drag_);
  moved_ = 0;
}

void IFlyController::OnLButtonUp() {
  if (!drag_) return;
  traceLog("isMouseMoved %d\n", moved_);
  if (moved_) {
    lastDragStep();
    drag_ = wrap_ = 0;
    releaseCapture();
    setCursor();
    // The view stops where the drag sent it: the last turns, spread over the time to
    // the next input, are not cut short by the release.
    resetMotion(true);
    saveUndoPoint();
  } else {
    // A click without movement keeps the drag: the view is held until the next click.
    resetMotion();
  }
  pending_.button(514, drag_);
  moved_ = 0;
}

void IFlyController::OnRButtonDown() {
  if (drag_)
    OnLButtonDown();
  else
    pending_.button(516, drag_);
}

void IFlyController::OnRButtonUp() { pending_.button(517, drag_); }

void IFlyController::OnMouseMove() {
  moved_ = 1;
  pending_.move(drag_);
}

void IFlyController::OnMouseWheel(int delta) {
  if (!site_ || delta == 0) return;
  site_->postKeyDown(delta < 0 ? lv::VK_PRIOR : lv::VK_NEXT);
}

void IFlyController::OnKeyDown(uint32_t key, uint32_t, uint32_t) {
  switch (key) {
    case lv::VK_SPACE: state_.height = 0.0f, resetMotion(); break;
    case lv::VK_LEFT: state_.keyTurn -= 10.0f; break;
    case lv::VK_RIGHT: state_.keyTurn += 10.0f; break;
    case lv::VK_UP: state_.keyMove -= 5.0f; break;
    case lv::VK_DOWN: state_.keyMove += 5.0f; break;
    default: break;
  }
}

void IFlyController::CursorPosition(int& x, int& y) {
  CController::CursorPosition(x, y);
  followCursor(x, y);
}

void IFlyController::followCursor(int& x, int& y) {
  const int w = port_ ? port_->pixels().width() : 0, h = port_ ? port_->pixels().height() : 0;
  const int travelX = x - cursorX_, travelY = y - cursorY_;
  if (wrap_ && w >= kSmallestWrapSide && h >= kSmallestWrapSide) {
    // The area is the port shrunk by 1 pixel left and top and 2 right and bottom; the
    // cursor reappears at the other side and the unwrapped position keeps its travel.
    const bool movedX = wrapInto(x, 1, w - 2), movedY = wrapInto(y, 1, h - 2);
    if ((movedX || movedY) && site_) site_->warpPointer(x + port_->pixels().left, y + port_->pixels().top);
  }
  unwrappedX_ += travelX;
  unwrappedY_ += travelY;
  deltaX_ = unwrappedX_ - previousX_;
  deltaY_ = unwrappedY_ - previousY_;
  previousX_ = unwrappedX_;
  previousY_ = unwrappedY_;
  cursorX_ = x;
  cursorY_ = y;
}
