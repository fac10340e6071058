#pragma once
// The tool bars' button pictures, drawn by the program: the main bar's 55 x 38 pictures
// on green (0x00FF00), which shows through, and the 16 x 16 play and frame pictures.
#include <wx/bitmap.h>

// The picture of the main bar's button of command id.
wxBitmap mainBarImage(int id);
// The picture of a play or frame bar button (200-206).
wxBitmap playBarImage(int id);
