#pragma once
// Values shared by the whole engine module: the pending options of the next image set,
// the fisheye parameters, the batch flag, the host objects it was handed, the attached
// scene and the sizes derived from the current set. One instance, owned by the module.
#include <cstdint>
#include <string>

#include "panorama/panolink.h"

class CDskTbl;
class CImage;

struct PanoModule {
  // Pending image-set options (MAIN.FILE and DATA.MATERIAL messages, "Recent File Data").
  int32_t rotation = 0;  // quarter turns
  int32_t reverse = 0;
  int32_t fisheye = 0;
  int32_t group = 0;     // group gap in seconds
  // Fisheye parameters (MAIN.FishEye).
  float fisheyeRadius = 0.0f;
  float fisheyeAngle = 0.0f;
  float fisheyeOffsetX = 0.0f;
  float fisheyeOffsetY = 0.0f;

  int32_t batch = 0;  // on from "MAIN.FILE.OUTPUT" on, never off again
  int32_t traceLevel = 0;

  // The attached scene table (":MAIN.ATTACH") and the host objects (MAIN.WINDOW.*), as
  // the handles the host sent; 0 when none.
  uint32_t tableHandle = 0;
  uint32_t toolbar = 0;
  uint32_t application = 0;
  uint32_t view = 0;
  int32_t viewWidth = 640;
  int32_t viewHeight = 480;

  std::string nextBatchFile;
  std::string outputNameCopy;
  // Links met while the host replays a file, in the order of their first message; they
  // join the link list in that order when it closes.
  PanoLinkList pendingLinks;

  CImage* singlePanorama = nullptr;  // a set that is one ready-made panorama
  int32_t spherical = 0;
  int32_t rerender = 1;  // set by mode switches and option changes, cleared after an output

  // Derived from the current set (measureImages).
  float maxWidth = 0.0f;
  float maxHeight = 0.0f;
  float referenceSide = 0.0f;
  float focal = 0.0f;            // focal length in pixels
  int32_t band = 30;             // seam band width in pixels
  int32_t levels[3] = {0, 0, 0};  // pyramid level numbers: L, second, middle
  float nominalSpacing = 53.13f;  // pan step laid down by the scene builder
  float cameraFov = 48.0f;        // the current camera's field of view at attach time

  // Kept after a composition for the outputs.
  float coveredAngle = 0.0f;
  int32_t composedWidth = 0;
  int32_t composedHeight = 0;
  std::string panoramaTitle;
};

PanoModule& pano();

// The attached scene table, or null (also when its handle no longer resolves).
CDskTbl* sceneTable();
// The scene is attached and its node array holds elements.
bool sceneHasNodes();
// Frees the single-panorama image and clears the spherical flag.
void freeSinglePanorama();
