#pragma once
// Drawing the message monitor into the view's frame through the render engine's
// device context: the header in yellow at (10, 30), the decoded payload below it.
#include <string>

class CViewWnd;

// Draws the monitor of the current monitor record (nothing without one) for a client
// area of width x height, and asks the view for the next frame, so the monitor follows
// the payloads as they change. The result is the empty text.
std::string DrawMonitor(CViewWnd& view, int width, int height);
