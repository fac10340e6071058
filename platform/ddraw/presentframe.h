#pragma once
// The frame a primary surface shows in its window when the window cannot read the
// surface's memory as it is: scaled to the window (full screen in another mode's size),
// converted from another pixel format, or only partly on the screen.
#include <cstdint>
#include <vector>

#include "platform/ddraw/ddtypes.h"
#include "platform/ddraw/pixelformat.h"

namespace lv::dd {

struct FrameSource {
  const uint8_t* pixels;
  int32_t pitch;
  uint32_t width, height;
  PixelKind kind;
  const PALETTEENTRY* palette;  // for palettized kinds, or null
};

// Fills frame with width x height pixels 0x00RRGGBB: with scaled, the whole source mapped
// to the frame by the nearest source pixel; without, the source's part whose top left is
// origin, black where it reaches past the source.
void composeFrame(const FrameSource& source, bool scaled, POINT origin, int width, int height,
                  std::vector<uint32_t>& frame);

}  // namespace lv::dd
