/*
 * Matches cursor names to shapes, case included, and gathers pointer and modifier keys one virtual
 * call at a time, which ViewWindow falls back on when its own query is not valid.
 */
#include "viewer/flysite.h"

#include "platform/msg.h"

FlyCursor flyCursorNamed(const std::string& name) {
  if (name == "HAND") return FlyCursor::Hand;
  if (name == "CUR_CROSS") return FlyCursor::Cross;
  if (name == "CUR_DRAG") return FlyCursor::Drag;
  if (name == "CUR_LR") return FlyCursor::LeftRight;
  if (name == "CUR_LINK") return FlyCursor::Link;
  return FlyCursor::Arrow;
}

FlySite::PointerAndKeys FlySite::pointerAndKeys() const {
  PointerAndKeys now;
  now.shift = keyDown(lv::VK_SHIFT);
  now.ctrl = keyDown(lv::VK_CONTROL);
  now.alt = keyDown(lv::VK_MENU);
  pointerPosition(now.x, now.y);
  return now;
}
