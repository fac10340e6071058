#include "scene/xqlimage.h"

#include "filelib/image.h"

bool xql::saveRgbImage(const std::string& path, uint8_t* rgb, uint32_t width, uint32_t height, int quality) {
  CImage image;
  image.bytesPerPixel = 3;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  image.quality = quality;
  image.pixels = rgb;  // the caller's buffer: the record only points at it
  const bool saved = image.Save(path) != 0;
  image.pixels = nullptr;
  return saved;
}
