#pragma once
// Saving one texture image through the image library (kept apart from the scene
// records, whose headers name some constants alike).
#include <cstdint>
#include <string>

namespace xql {
// Saves width x height R, G, B pixels (rows top first) under path, typed by its name.
bool saveRgbImage(const std::string& path, uint8_t* rgb, uint32_t width, uint32_t height, int quality);
}  // namespace xql
