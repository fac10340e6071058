#pragma once
// A photo-like test picture: noise over gradients and bands, so that every coefficient
// class and Huffman symbol of a JPEG of it gets used. Shared by the codec tests and the
// codec benchmarks.
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> photoLikePixels(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  uint32_t noise = 7;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>((x / 9 + (noise >> 27)) & 0xFF);
      p[1] = static_cast<uint8_t>((y / 5 + (noise >> 26) + (x * y) / 4096) & 0xFF);
      p[2] = static_cast<uint8_t>(((x + 2 * y) / 21 + ((x / 64 + y / 64) % 2) * 90) & 0xFF);
    }
  return pixels;
}
