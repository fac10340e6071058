#pragma once
// The numbers that a panorama movie derives from its parameters: the codec quality
// and the pan, tilt and field-of-view limits of a cylinder.
#include <cstdint>

// q x q x 1023 / 10000 in integers, held to 1..1023: the codec's scale from a percent
// (q held to 0..100 first).
uint32_t vrCodecQuality(int32_t quality);

// Whole degrees, from the tile size (width w, height h of each of the six tiles), the
// covered angle and the zoom factor.
struct CylinderAngles {
  int32_t pan;              // A: the covered angle
  int32_t maxTilt;          // T
  int32_t minHalfFov;       // F, at most T
  int32_t defaultHalfFov;   // D, at most T
};
CylinderAngles cylinderAngles(int32_t tileWidth, int32_t tileHeight, double coveredAngle, double zoomFactor);
