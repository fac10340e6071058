#pragma once
// Saving a panorama: the road from an arranged image set to the output files.
#include <cstdint>
#include <string>
#include <vector>

#include "panorama/qtvrpano.h"
#include "scene/vecmath.h"

class CImage;
class CQXRmain;
struct PanoLink;

// What the composition leaves for the writers: the ring's geometry in scene space and in
// the output image.
struct SaveGeometry {
  int32_t cycled = 0;         // the images close the ring
  float leftPan = 0.0f;       // pan of the panorama's left edge, degrees
  float band = 0.0f;          // height of the common vertical band, scene units
  float radius = 0.0f;        // ring radius
  float fullZoomAngle = 0.0f; // vertical view angle at full zoom, degrees
  float zoom = 2.0f;          // 1 + MaximumZoom x 0.01
  float aspect = 1.0f;
  int32_t notPowerOfTwo = 0;  // the panorama's size is not a power-of-two pair
  int32_t imageCount = 0;
  float tallestHeight = 0.0f;
  std::vector<float> seamTop;     // n + 1 seam x positions at the top row
  std::vector<float> seamBottom;  // and at the bottom row
  std::vector<CVector> top;       // per sorted image: left and right top seam points
  std::vector<CVector> bottom;    // and bottom ones
  int32_t firstWidth = 0;         // the first sorted image's size
  int32_t firstHeight = 0;
};

// The output formats of "SaveFormat".
enum SaveFormat : int32_t { kSaveQxr = 0, kSaveMovie = 1, kSaveScriptJpeg = 2, kSavePlainJpeg = 3 };

// The QuickTime VR movie of the composed panorama (the output image is laid out for it in
// place); 0 or the movie writer's error code.
int makeQtvrMovie(CQXRmain& main, const std::string& path, const SaveGeometry& geometry);

// The file or folder that save writes for the name in the current "SaveFormat": the
// name without its extension and ".qxr", ".mov" or ".jpg".
std::string savedOutputPath(const std::string& name);

// Whether the scene stream's file name for the panorama name fits a bus text.
bool sceneStreamFits(const std::string& name);
// The panorama folder's scene stream "main.xql", sent to the host's FILE stream; 0, or
// 0xf0000005 with nothing sent when its file name does not fit a bus text.
int sendPanoramaScene(CQXRmain& main, const std::string& name, const SaveGeometry& geometry);

// The file name (without extension) of a hotspot's picture and mask: the link's name as
// one safe path component, so a name from a project cannot reach outside the output's
// folder. The scene and the page refer to the picture by this name too.
std::string hotspotPictureName(const PanoLink& link);

// Hotspot pictures beside the panorama (formats 0 and 2).
void writeHotspotPictures(CQXRmain& main, const std::string& name, const SaveGeometry& geometry, int32_t format);

// The 8-bit index image of a movie's hotspots; 1 when built, 0 when the image is too
// small (width below 1 or height below 2).
int buildHotspotIndex(CQXRmain& main, CImage& index, int32_t cycled, float leftPan);
// The cube face (0..5) a direction points at, with two face coordinates in 0..2.
int cubeFaceOf(const CVector& direction, float& u, float& v);
// The 256-entry palette of the hotspot index image.
void hotspotPalette(uint8_t palette[768]);

// The movie's hotspot table for the first min(links, 254) links, ended by an entry of id 0.
std::vector<VRPanoHotSpot> hotspotTable(const CQXRmain& main);

// The composition's image helpers the movie needs: a quarter turn against the clock, and
// the six cube faces of a 2:1 spherical image (stacked top to bottom). 1 when done.
int rotateQuarter(CImage& image);
int makeCubeFaces(CImage& image, int stacked);

// At most 254 links reach the outputs: the scene's link index is a byte.
constexpr int32_t kMaxOutputLinks = 254;
