// PortHost: a parent that keeps its child ports' z-order itself.
#include <algorithm>

#include "viewer/port.h"
#include "viewer/portparent.h"

bool PortHost::addChild(CPort& port) {
  if (std::find(children_.begin(), children_.end(), &port) == children_.end()) children_.push_back(&port);
  return true;
}

void PortHost::removeChild(CPort& port) {
  children_.erase(std::remove(children_.begin(), children_.end(), &port), children_.end());
  // A destroyed port must not stay behind as a dangling capture or focus pointer.
  if (capture_ == &port) capture_ = nullptr;
  if (focus_ == &port) focus_ = nullptr;
}

bool PortHost::placeBelow(CPort& port, CPort* above) {
  auto self = std::find(children_.begin(), children_.end(), &port);
  if (self == children_.end()) return false;
  children_.erase(self);
  // Looked up only now, because the erase invalidates iterators. An above that is not in the list
  // means the top; with A, B, C, placing C below B gives A, C, B.
  auto target = above ? std::find(children_.begin(), children_.end(), above) : children_.end();
  children_.insert(target, &port);
  return true;
}

void PortHost::postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  posted_.push_back({message, wParam, lParam});
}
