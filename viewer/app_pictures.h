#pragma once
// The program's own pictures, drawn at run time: the status popup's picture, the intro
// picture and the frames of the intro's animation.
#include <wx/bitmap.h>

#include <string>
#include <vector>

wxBitmap statusPicture();
wxBitmap introPicture();
// The frames of the program's intro movie ("intro.avi" in the program folder), read
// through the AVI reader; drawn frames when the movie cannot be read.
std::vector<wxBitmap> introAnimationFrames();
// The frames of an AVI movie (3-byte pixels) as bitmaps; empty when it cannot be read.
std::vector<wxBitmap> movieFrames(const std::string& path);
