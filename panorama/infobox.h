#pragma once
// "Panorama Info" (command 33017): image count, sizes, the output size, the detected
// focal length, the covered angle and the camera data of the first image.
#include <cstdint>
#include <string>

#include "panorama/panosettings.h"

class CQXRmain;

constexpr const char* kNoPanoramaImages = "         No panorama images loaded.        ";

// What the box reports on, gathered from the module (or given by a test).
struct PanoramaInfoFacts {
  bool usable = false;            // images and a scene with a node array
  int32_t imageCount = 0;
  bool singlePanorama = false;
  float maxWidth = 0, maxHeight = 0;  // the largest image width and height
  float distance = 0;             // length of the first image node's position
  float coveredAngle = 0;         // degrees the ring spans
  int32_t fileWidth = 0, fileHeight = 0;  // the single panorama's file
  const uint8_t* exif = nullptr;  // the first image's EXIF segment, or null
};

// The box's text: one line without usable images or sizes, else the lines of the
// counts, sizes and camera data.
std::string panoramaInfoText(const PanoramaInfoFacts& facts, const PanoSettings& settings);
int OnInfo(CQXRmain& main);
