#pragma once
// The program's own pictures, drawn at run time: the status popup's picture, the intro
// picture and the frames of the intro's animation.
#include <wx/bitmap.h>

#include <vector>

wxBitmap statusPicture();
wxBitmap introPicture();
std::vector<wxBitmap> introAnimationFrames();
