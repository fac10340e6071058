#pragma once
// Drawing one image of the ring into its strip of the panorama, and the mean colour
// along a seam that the colour correction of neighbouring images starts from.
#include <cstdint>

// A seam end in source pixels (column, row).
struct SourcePoint {
  float column = 0.0f;
  float row = 0.0f;
};

// The four seam ends of one image in its own pixels.
struct StripSeams {
  SourcePoint leftTop, leftBottom, rightTop, rightBottom;
};

// Everything renderImageStrip needs to draw image k between seam k and seam k + 1.
struct StripJob {
  uint8_t* output = nullptr;  // W x H x 3
  int32_t outputWidth = 0;
  int32_t outputHeight = 0;
  const uint8_t* source = nullptr;  // sourceWidth x sourceHeight x 3
  int32_t sourceWidth = 0;
  int32_t sourceHeight = 0;
  int32_t leftFeather = 10;  // 0 at the open ends of an open ring
  int32_t rightFeather = 10;
  float leftCorrection[3] = {0, 0, 0};
  float rightCorrection[3] = {0, 0, 0};
  const float* seamTop = nullptr;  // seam x at the top row, n + 1 values
  const float* seamBottom = nullptr;
  int32_t index = 0;  // k
  StripSeams seams;
  // Flat outputs straighten the rows of each source image; f8 is 8 x the focal length
  // in pixels, 0 without the correction.
  float verticalF8 = 0.0f;
};

// Draws one image into its strip: feathered at both seams, colour corrected towards
// the seams' common means, sampled bilinearly or box-averaged by the source step.
void renderImageStrip(const StripJob& job);
// The same for the output rows [firstRow, endRow) only. Each output row depends on its
// own row of every strip alone, so bands of rows may be drawn at the same time, as long
// as within a band the images are drawn in their order (the feathered columns add up).
void renderImageStripRows(const StripJob& job, int32_t firstRow, int32_t endRow);

// Mean colour of the pixels within band columns either side of the line from the start
// to the end point; (0, 0, 0) without samples.
void seamMeanColour(const uint8_t* pixels, int32_t width, int32_t height, float startColumn, float startRow,
                    float endColumn, float endRow, int32_t band, float mean[3]);
