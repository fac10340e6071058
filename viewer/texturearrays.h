#pragma once
// A material's texture arrays inside the scene table: the pixel array (frames of
// width x height x bytes per pixel, one after the other) and the palette array.
#include <cstdint>

class CDskTbl;
struct CMtl;

struct TextureView {
  unsigned char* pixels = nullptr;
  uint64_t pixelBytes = 0;  // the block's size
  unsigned char* palette = nullptr;  // 768 bytes, or null
  uint64_t frameBytes = 0;           // width x height x bytes per pixel
  // The start of frame f, or null when the array does not hold it whole.
  unsigned char* frame(uint64_t f) const {
    if (!pixels || frameBytes == 0 || (f + 1) > pixelBytes / frameBytes) return nullptr;
    return pixels + f * frameBytes;
  }
};

TextureView textureOf(const CDskTbl& table, const CMtl& material);
// Makes the material's pixel array one element of bytes (zero-filled), appending a new
// array when it has none. False when the table refuses.
bool defineTexturePixels(CDskTbl& table, CMtl& material, uint64_t bytes);
// Gives the material a palette array when it has none. False when the table refuses.
bool ensureTexturePalette(CDskTbl& table, CMtl& material);
