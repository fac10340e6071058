#pragma once
// Text drawn in white on a black one-bit bitmap, as the scene stream writes text into a
// texture: the face as fontconfig resolves it, weight 700, the cell height in pixels
// (a negative height: the character height), the cell's top left corner at (x, y).
#include <cstdint>
#include <string>
#include <vector>

struct TextBitmap {
  int width = 0, height = 0;
  // One byte per pixel, row after row: 1 where the text is.
  std::vector<uint8_t> bits;
  bool at(int x, int y) const { return bits[static_cast<size_t>(y) * width + x] != 0; }
};

// False when the bitmap cannot be made (a side of 0 or beyond the drawing limits).
bool drawTextBitmap(TextBitmap& out, int width, int height, const std::string& text, const std::string& face,
                    int cellHeight, int x, int y);
