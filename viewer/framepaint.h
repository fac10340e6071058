#pragma once
// Painting a presented frame: the pixels (0xXXRRGGBB, top byte ignored, pitch in
// pixels) go onto a toolkit device context through cairo, read in place.
#include <cstdint>

class wxDC;

void paintFrame(wxDC& dc, const uint32_t* pixels, int width, int height, int pitch);
