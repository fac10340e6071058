#pragma once
// Painting a presented frame: the pixels (0xXXRRGGBB, top byte ignored, pitch in
// pixels) go onto a toolkit device context through cairo: on an X window copied on
// every core into an image the X server reads itself, elsewhere read in place.
#include <cstdint>

class wxDC;

void paintFrame(wxDC& dc, const uint32_t* pixels, int width, int height, int pitch);
// Sends the paints made so far to the X server at once (nothing elsewhere). Left in the
// connection's buffer, a frame's paint goes out only with the next request that waits
// for a reply (the next frame's first look at the keyboard or the pointer), which then
// waits while the server copies the whole frame; sent at once, the server copies it
// while the program sleeps between frames.
void sendPaintsToServer();
