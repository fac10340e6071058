#pragma once
// Filling a rectangle of a surface's memory with one raw pixel value (a colour fill or a
// depth clear): whole rows at a time, 32-bit pixels with streaming stores.
#include <cstdint>

#include "platform/ddraw/ddtypes.h"
#include "platform/ddraw/pixelformat.h"

namespace lv::dd {

struct SurfaceMemory {
  uint8_t* pixels;
  int32_t pitch;
  PixelKind kind;
};

// Rows [top, bottom) and columns [left, right) of the memory, on the calling thread.
void fillRows(const SurfaceMemory& memory, int left, int top, int right, int bottom, uint32_t raw);
// The whole rectangle, in bands of rows on as many threads as its size is worth.
void fillRectangle(const SurfaceMemory& memory, const RECT& rect, uint32_t raw);

}  // namespace lv::dd
