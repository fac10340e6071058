#pragma once
// Pixel work shared by the texture loader and the archive import and export: RGB(A) from
// any image, quarter turns, and copying pixels and palettes into table blocks.
#include <cstdint>
#include <vector>

class CImage;
class CDskTbl;

// The image's pixels as 3-byte RGB (through its palette, or grey without one).
std::vector<uint8_t> rgbPixels(const CImage& image);

// Pixels of pixelBytes each, turned by quarter turns with the clock (0 to 3); width and
// height exchange for odd turns.
std::vector<uint8_t> turnPixels(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                uint32_t pixelBytes, int turns);

// The palette of a 1-byte image, or a grey ramp (entry i = i, i, i) when it has none.
std::vector<uint8_t> paletteOf(const CImage& image);
void fillGreyPalette(uint8_t* palette);

// Adds a one-element descriptor of type holding a copy of bytes; kNone on failure.
uint16_t addBlockCopy(CDskTbl& table, const uint8_t* data, uint64_t bytes, uint16_t type);
// Redefines descriptor index as one element holding a copy of bytes; false on failure.
bool setBlockCopy(CDskTbl& table, uint16_t index, const uint8_t* data, uint64_t bytes, uint16_t type);
