#pragma once
// The table of an image document: one material showing the image as a background
// bitmap, its pixels and (for an 8-bit image) its palette.
class CDskTbl;
class CImage;

// The command a bitmap document's button sends when clicked (the module's "new panorama").
constexpr int kBitmapCommand = 33001;

// Fills an empty table with the image's material, pixels and palette; false when an
// array cannot be made.
bool FillBitmapTable(CDskTbl& table, const CImage& image);
