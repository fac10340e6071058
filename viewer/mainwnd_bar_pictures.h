#pragma once
// The pictures of the main bar's buttons, one for each command: drawn into the upper
// 22 pixels of a 55 x 38 button, over the transparent green, each saying what its
// button does.
class wxDC;

void drawMainPicture(wxDC& dc, int id);
