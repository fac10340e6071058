#pragma once
// Writes the benchmarks' test pictures: RGB pixels saved as a JPEG through the image library.
#include <cstdint>
#include <string>
#include <vector>

#include "filelib/image.h"

inline bool saveBenchJpeg(const std::string& path, int width, int height, std::vector<uint8_t>& pixels) {
  CImage image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = 3;
  image.quality = 90;
  image.pixels = pixels.data();
  const bool saved = image.Save(path) != 0;
  image.pixels = nullptr;  // the vector's, not the image's
  return saved;
}
