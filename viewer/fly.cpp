// IFlyController: registration, attaching to a port, the CONTROL vocabulary and the
// keyboard shortcuts.
#include "viewer/fly.h"

#include <cstring>

#include "bus.h"
#include "core/config.h"
#include "core/trace.h"
#include "platform/notice.h"
#include "scene/dsktbl.h"
#include "scene/slotrecords.h"
#include "viewer/flysite.h"
#include "viewer/port.h"
#include "viewer/scene.h"

namespace {
constexpr const char* kName = "CONTROL";
constexpr uint32_t kNumpad2 = 0x62, kNumpad4 = 0x64, kNumpad6 = 0x66, kNumpad8 = 0x68;

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
}  // namespace

// Without a site both results are 0, so a caller can use them unchecked.
void CController::CursorPosition(int& x, int& y) {
  x = y = 0;
  if (!site_) return;
  site_->pointerPosition(x, y);
  toPortPosition(x, y);
}

// With a port whose left edge is at 200, x = 250 becomes 50. Without a port the position stays in
// the window's coordinates.
void CController::toPortPosition(int& x, int& y) const {
  if (port_) x -= port_->pixels().left, y -= port_->pixels().top;
}

// addStream gives 0 on success. After a failure the object still exists, with registered_ left
// false, so the creator has to ask registered().
IFlyController::IFlyController(QXRManager& owner, int motionMode) : motionMode_(motionMode) {
  if (owner.addStream(kName, this, "") == 0)
    registered_ = true;
  else
    lv::messageBox("Invalid QXR!", "", lv::MB_OK | lv::MB_ICONSTOP);
}

IFlyController::~IFlyController() { Detach(); }

int IFlyController::attach(CPort* port, CDskTbl* table) {
  port_ = port;
  table_ = table;
  site_ = port && port->parent() ? port->parent()->flySite() : nullptr;
  if (site_) {
    if (configSettings().mouseVisible) setCursor();
    site_->showCursor(configSettings().mouseVisible != 0);
  }
  return 1;
}

void IFlyController::Detach() {
  // This comes first: releaseCapture reaches the window through port_ and site_, and once those
  // are null the window would keep the capture.
  releaseCapture();
  port_ = nullptr;
  site_ = nullptr;
  table_ = nullptr;
}

// Gives the index of the first node with this name, so a later duplicate is not found, or -1 when
// the table is unusable or has no such node.
int IFlyController::findNode(const std::string& name) const {
  if (!usableTable(table_)) return -1;
  int count = 0;
  const node* nodes = slotRecords<node>(*table_, kSlotNodes, count);
  for (int i = 0; nodes && i < count && i < kNone; ++i)
    if (nodes[i].name() == name) return i;
  traceLog("IFlyController: can't find NODE '%s'\n", name.c_str());
  return -1;
}

int IFlyController::readMove() {
  // A short payload leaves the rest of the two vectors 0.
  CVector move, turn;
  // The comma operator fixes the order of the reads: x, y, z of the move, then of the turn. As
  // arguments of one call they could run in any order.
  move.x = bus->readFloat(), move.y = bus->readFloat(), move.z = bus->readFloat();
  turn.x = bus->readFloat(), turn.y = bus->readFloat(), turn.z = bus->readFloat();
  // Messages that come between two cycles add up: moves of 2 and 3 along x make 5. flyStep takes
  // the sums and sets them back to 0.
  state_.dmovMove = state_.dmovMove + move;
  state_.dmovTurn = state_.dmovTurn + turn;
  return 0;
}

int IFlyController::buttons(bool down) {
  const int which = bus->readInt();
  // The value is a bit mask, so 3 means both buttons. Left goes first, and that order matters
  // because OnRButtonDown acts as a left press while a drag is on.
  if (which & 1) down ? OnLButtonDown() : OnLButtonUp();
  if (which & 2) down ? OnRButtonDown() : OnRButtonUp();
  return 0;
}

int IFlyController::target(const char* kind) {
  const std::string name = bus->readString();
  if (!usableTable(table_)) return 0;
  const int n = findNode(name);
  if (n < 0) return 0;
  traceLog("IFlyController: TARGET.%s=%s\n", kind, name.c_str());
  // These three kinds only store the index, and applyTargets makes it the current node in a later
  // motion step. Any other kind switches the node at once.
  if (is(kind, "MOUSE")) {
    mouseTarget_ = n;
  } else if (is(kind, "JOYSTICK")) {
    joystickTarget_ = n;
  } else if (is(kind, "KEYBOARD")) {
    keyboardTarget_ = n;
  } else {
    ViewState view = table_->viewState();
    view.SetCurrentNode(static_cast<uint16_t>(n));
    table_->SetViewState(view);
  }
  return 0;
}

int IFlyController::cursorCommand(const char* what) {
  if (is(what, "POS")) {
    const int x = bus->readInt(), y = bus->readInt();
    // The reverse of toPortPosition: with the port's left edge at 200, x = 10 warps the pointer to
    // 210 in the window.
    if (site_ && port_) site_->warpPointer(x + port_->pixels().left, y + port_->pixels().top);
    return 0;
  }
  const std::string name = bus->readString();
  holdCapture();
  if (site_) site_->setPortCursor(name);
  return 0;
}

int IFlyController::modify(const char* which) {
  const int value = bus->readInt();
  // With no detail the value is a mouse message that replaces all waiting events; 0 just empties
  // the queue.
  if (*which == '\0') {
    pending_.replace(value, drag_);
  } else if (is(which, "SHIFT")) {
    // A 0 here makes readInput treat the key as up even while it is held.
    shiftEnabled_ = value;
  } else if (is(which, "CTRL")) {
    ctrlEnabled_ = value;
  } else if (is(which, "ALT")) {
    altEnabled_ = value;
  } else {
    return BUS_EMPTY_COMPONENT;
  }
  return 0;
}

int IFlyController::handleMessage() {
  if (!bus || !bus->currentPath) return 0;
  MessagePath& path = *bus->currentPath;
  if (!is(path.getComponent(0, 0), kName)) return 0;
  const char* command = path.getComponent(1, 0);
  const char* detail = path.getComponent(2, 0);
  if (is(command, "DMOV")) return readMove();
  if (is(command, "DOWN")) return buttons(true);
  if (is(command, "UP")) return buttons(false);
  // TARGET and CURSOR need a detail and otherwise fall through to the last return. MODIFY is
  // called without that test since an empty detail has a meaning there.
  if (is(command, "TARGET") && *detail) return target(detail);
  if (is(command, "CURSOR") && *detail) return cursorCommand(detail);
  if (is(command, "MODIFY")) return modify(detail);
  return BUS_EMPTY_COMPONENT;
}

int IFlyController::systemMessage(MSG* message) {
  if (!message || message->message != lv::WM_KEYDOWN) return 0;
  // With Ctrl held no shortcut is taken, and the 0 leaves the message to others.
  if (site_ && site_->keyDown(lv::VK_CONTROL)) return 0;
  ConfigSettings& cfg = configSettings();
  static const ConfigSettings defaults;
  switch (static_cast<uint32_t>(message->wParam)) {
    // Goes 0, 1, 2 and back to 0; a starting mode above 2 also returns to 0.
    case lv::VK_TAB: motionMode_ = motionMode_ >= 2 ? 0 : motionMode_ + 1; return 1;
    // The drag cursor's shape depends on this flag and on localMode, so it is chosen anew after
    // either changes.
    case 'H': cfg.horizontalMove = cfg.horizontalMove ? 0 : 1; setCursor(); return 1;
    case 'L': cfg.localMode = cfg.localMode ? 0 : 1; setCursor(); return 1;
    case 'M':
      cfg.mouseVisible = cfg.mouseVisible ? 0 : 1;
      if (cfg.mouseVisible) setCursor();
      if (site_) site_->showCursor(cfg.mouseVisible != 0);
      return 1;
    // scaledSetting keeps the sign and the limits, turns a product of 0 into 0.001 so that the
    // keys can leave 0, and uses the default only when the product is not a number.
    case kNumpad2: cfg.mouseSensitivity = scaledSetting(cfg.mouseSensitivity, 0.5f, defaults.mouseSensitivity); return 1;
    case kNumpad8: cfg.mouseSensitivity = scaledSetting(cfg.mouseSensitivity, 2.0f, defaults.mouseSensitivity); return 1;
    case kNumpad4: cfg.inertia = scaledSetting(cfg.inertia, 0.5f, defaults.inertia); return 1;
    case kNumpad6: cfg.inertia = scaledSetting(cfg.inertia, 2.0f, defaults.inertia); return 1;
    default: return 0;
  }
}
