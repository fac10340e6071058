#include "panorama/qtvrangles.h"

#include <algorithm>
#include <cmath>

namespace {
// pi as 3.14159 and degrees per radian as 180 / 3.14159: the limits of a movie stay
// those that earlier versions wrote for the same panorama.
constexpr double kPi = 3.14159;
constexpr double kDegreesPerRadian = 57.295827908797776;
constexpr double kPerFullTurn = 0.0027777778;  // 1 / 360
}  // namespace

uint32_t vrCodecQuality(int32_t quality) {
  // A percent: held to 0..100 before it is squared, so that a huge quality gives the
  // best codec quality, not a product past 64 bits, and a negative one the worst.
  const int64_t q = std::clamp<int64_t>(quality, 0, 100);
  const int64_t codec = q * q * 1023 / 10000;
  return static_cast<uint32_t>(std::clamp<int64_t>(codec, 1, 1023));
}

CylinderAngles cylinderAngles(int32_t tileWidth, int32_t tileHeight, double coveredAngle, double zoomFactor) {
  CylinderAngles angles{};
  if (!std::isfinite(coveredAngle) || tileHeight <= 0) return angles;
  coveredAngle = std::clamp(coveredAngle, -1e6, 1e6);
  angles.pan = static_cast<int32_t>(coveredAngle);
  double y = tileWidth * kPi / (6.0 * tileHeight) * (coveredAngle * kPerFullTurn);
  angles.maxTilt = static_cast<int32_t>(std::atan(y) * kDegreesPerRadian);
  // A zoom factor that is not positive allows no zoom beyond the full view.
  angles.minHalfFov = zoomFactor > 0 ? static_cast<int32_t>(std::atan(y / zoomFactor) * kDegreesPerRadian)
                                     : angles.maxTilt;
  angles.defaultHalfFov = static_cast<int32_t>(angles.maxTilt * 0.9);
  angles.minHalfFov = std::min(angles.minHalfFov, angles.maxTilt);
  angles.defaultHalfFov = std::min(angles.defaultHalfFov, angles.maxTilt);
  return angles;
}
