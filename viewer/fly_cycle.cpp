// IFlyController: the motion step of each idle cycle.
#include "bus.h"
#include "core/config.h"
#include "scene/dsktbl.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "viewer/fly.h"
#include "viewer/flysite.h"
#include "viewer/scene.h"

void IFlyController::send(const char* path, int a, int b, int c) {
  bus->writePath(path);
  bus->writeInt(a);
  bus->writeInt(b);
  bus->writeInt(c);
}

// Sends one waiting event with the cursor position of this cycle, not the one at the time of the
// event, so readInput has to run first.
void IFlyController::reportMouse() {
  const FlyEvent event = pending_.take();
  switch (event.message) {
    case 512: send(":MAIN.MOUSE.MOVE", cursorX_, cursorY_, event.drag); break;
    case 513: send(":MAIN.MOUSE.DOWN", cursorX_, cursorY_, event.drag); break;
    case 514: send(":MAIN.MOUSE.UP", cursorX_, cursorY_, event.drag); break;
    case 516:
      send(":MAIN.MOUSE.MOVE", cursorX_, cursorY_, event.drag);
      send(":MAIN.MOUSE.DOWN", cursorX_, cursorY_, 2);
      // OnRButtonDown queues 516 only while no drag is on, so this flag is set only when
      // CONTROL.MODIFY put in the 516 during a drag.
      if (event.drag) {
        bus->writePath(":TRACK.UNDO.SAVE");
        bus->writeString("");
      }
      break;
    case 517: send(":MAIN.MOUSE.UP", cursorX_, cursorY_, 2); break;
    default: break;
  }
}

// Takes one target per call, mouse before joystick before keyboard. With mouse 4 and keyboard 7
// waiting, this step switches to node 4 and the next applied one to node 7.
void IFlyController::applyTargets() {
  for (int* t : {&mouseTarget_, &joystickTarget_, &keyboardTarget_}) {
    if (*t < 0) continue;
    ViewState view = table_->viewState();
    view.SetCurrentNode(static_cast<uint16_t>(*t));
    table_->SetViewState(view);
    *t = -1;
    return;
  }
}

void IFlyController::sendPose() {
  SceneTables tables(table_);
  const int n = tables.CurrentNode();
  if (n < 0) return;
  const std::string path = "NET.DATA.NODE." + tables.nodes[n].name() + ".POSE";
  const CVector position = tables.transforms[n].basePosition();
  const CVector rotation = tables.transforms[n].baseRotation();
  bus->writePath(path.c_str());
  bus->writeBytes(&position, sizeof position);
  bus->writeBytes(&rotation, sizeof rotation);
}

// Not a plain read: followCursor uses up the travel, so a second call gets only what the pointer
// moved since the first.
FlyInput IFlyController::readInput() {
  FlyInput input;
  // The keys and the pointer in one reading: this runs every frame.
  FlySite::PointerAndKeys now;
  if (site_) {
    now = site_->pointerAndKeys();
    toPortPosition(now.x, now.y);
  }
  input.shift = shiftEnabled_ && now.shift;
  input.ctrl = ctrlEnabled_ && now.ctrl;
  input.alt = altEnabled_ && now.alt;
  followCursor(now.x, now.y);
  input.dx = deltaX_;
  input.dy = deltaY_;
  input.drag = drag_ != 0;
  return input;
}

// The guard for move(), which uses bus and table_ without checks of its own.
bool IFlyController::movable() const { return bus && usableTable(table_) && table_->SlotPresent(kSlotTransforms); }

void IFlyController::move(const FlyInput& input) {
  const FlyMotion motion = flyStep(state_, input, configSettings());
  // flyStep sets apply only during a drag; until then the targets keep waiting.
  if (!motion.apply) return;
  if (motion.report) {
    bus->writePath(":MAIN.CONTROL.DMOV");
    bus->writeBytes(&motion.move, sizeof motion.move);
    bus->writeBytes(&motion.turn, sizeof motion.turn);
  }
  // Before MoveCurrent, so that this step already moves the new node.
  applyTargets();
  SceneTables(table_).MoveCurrent(motion.move, motion.turn, motion.scale, motionMode_, 0);
  // After MoveCurrent, so the pose sent follows the motion just applied.
  if (configSettings().netMode && motion.report) sendPose();
}

// Has to be called before drag_ is cleared, as endDrag and OnLButtonUp do; afterwards it returns
// at once and the remaining travel is lost.
void IFlyController::lastDragStep() {
  // The moves and the end of the drag can arrive before the next cycle (on a slow
  // machine they often do): the travel since the last cycle still turns the view.
  if (!drag_ || !movable()) return;
  syncCapture();
  const FlyInput input = readInput();
  if (input.dx != 0 || input.dy != 0) move(input);
}

int IFlyController::handleCycle() {
  if (!movable()) return 0;
  syncCapture();
  const FlyInput input = readInput();
  reportMouse();
  move(input);
  return 0;
}
