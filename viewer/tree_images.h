#pragma once
// Bitmap 125: the sixteen 14 x 14 pictures of the scene trees (the node kinds, then the
// same kinds marked hidden), side by side on pure green, the transparent colour.
#include <wx/image.h>
#include <wx/imaglist.h>

constexpr int kTreePictureSide = 14;
constexpr int kTreePictures = 16;

// The strip of pictures, 224 x 14.
wxImage treePictureStrip();
// An image list of the sixteen pictures with green transparent (the caller owns it).
wxImageList* makeTreeImageList();
