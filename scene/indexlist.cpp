// IndexList: the renderer's list of visible node indices.
#include <cstdlib>
#include <new>

#include "scene/dsktbl.h"

uint16_t* IndexList::Alloc(uint16_t n) {
  if (values && count == n) return values;
  Free();
  if (n == 0) return nullptr;
  values = new (std::nothrow) uint16_t[n]();
  count = values ? n : 0;
  return values;
}

void IndexList::Free() {
  delete[] values;
  values = nullptr;
  count = 0;
}

void IndexList::Sort(uint16_t n, int (*compare)(const void*, const void*)) {
  if (n == 0 || !values) return;
  std::qsort(values, n < count ? n : count, sizeof(uint16_t), compare);
}
