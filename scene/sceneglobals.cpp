// The depth order of the visible list.
#include "scene/sceneglobals.h"

#include <cmath>

namespace {
const node* sortNodes = nullptr;
int sortCount = 0;

float keyOf(uint16_t n) { return sortNodes && n < sortCount ? sortNodes[n].depthKey() : 0.0f; }
}  // namespace

void setDepthSortNodes(const node* nodes, int count) {
  sortNodes = nodes;
  sortCount = count;
}

bool NodeDepthBefore(uint16_t a, uint16_t b) {
  const float ka = keyOf(a), kb = keyOf(b);
  const bool fa = std::isfinite(ka), fb = std::isfinite(kb);
  if (fa != fb) return fa;
  return fa && ka < kb;
}

int CompareNodeDepth(const void* a, const void* b) {
  const uint16_t na = *static_cast<const uint16_t*>(a), nb = *static_cast<const uint16_t*>(b);
  if (NodeDepthBefore(na, nb)) return -1;
  return NodeDepthBefore(nb, na) ? 1 : 0;
}
