#include "viewer/flysite.h"

FlyCursor flyCursorNamed(const std::string& name) {
  if (name == "HAND") return FlyCursor::Hand;
  if (name == "CUR_CROSS") return FlyCursor::Cross;
  if (name == "CUR_DRAG") return FlyCursor::Drag;
  if (name == "CUR_LR") return FlyCursor::LeftRight;
  if (name == "CUR_LINK") return FlyCursor::Link;
  return FlyCursor::Arrow;
}
