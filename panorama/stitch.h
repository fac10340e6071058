#pragma once
// The image ring: how one image hangs on it, how the ring is corrected as a whole, how
// well two neighbours match along their seam, and the search that places every image.
// The operations the module object dispatches to are declared in commands.h; this
// header adds what the ring's own files and the tests share.
#include <cstdint>

#include "panorama/commands.h"
#include "scene/vecmath.h"

class CQXRmain;
class CDskTbl;
struct NodeTransform;
struct camera;
struct CMtl;

// Search states of auto stitching.
enum AutoStitchState : int32_t {
  kAutoIdle = 0,
  kAutoSetUp = 1,
  kAutoSearch = 2,
  kAutoRefine = 3,
  kAutoCommonTilt = 4,
  kAutoFinePasses = 5,
  kAutoFinish = 7,
};

// One dimension of the search: a bounded scan around a start value.
struct ScanRange {
  float lower = 0, start = 0, upper = 0, current = 0, step = 0;
};

// What auto stitching keeps between idle cycles (module-wide, one instance).
struct StitchRun {
  int32_t autoState = kAutoIdle;
  int32_t current = 0;  // the image being placed (also the image the drags move)
  ScanRange pan, tilt;
  // The camera's turn toward the image being placed.
  bool turning = false;
  float turnPanFrom = 0, turnPanTo = 0, turnTiltFrom = 0, turnTiltTo = 0;
  uint32_t turnStart = 0;
  // Redraw pacing.
  uint32_t redrawDuration = 0, nextRedraw = 0, redrawStart = 0;
  bool redrawPending = false;
  int32_t redrawState = kAutoIdle;
  int32_t lastShown = -1;  // last image named in the batch status line
  int32_t facing = -1;     // the image facing the camera
};
StitchRun& stitchRun();

// The scene records the ring works on, reached in place; null pointers when absent.
struct RingScene {
  CDskTbl* table = nullptr;
  NodeTransform* transforms = nullptr;
  uint32_t transformCount = 0;
  CMtl* materials = nullptr;
  uint32_t materialCount = 0;
};
RingScene ringScene();

// The 24-bit texture of image i's scene material, read and written in place; null
// pixels when the material has none.
struct ImageTexture {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};
ImageTexture imageTexture(CQXRmain& main, int32_t i);

// The common precondition: images loaded and a scene whose node array holds elements
// (and a transform for every image node).
bool ringReady(CQXRmain& main);
// Image i's node transform (i taken modulo the image count); the camera node's.
NodeTransform& imageNode(CQXRmain& main, int32_t i);
NodeTransform* cameraNode();
// The current camera record, or null.
camera* currentCamera();
// The length of the first image node's base position.
float ringRadius(CQXRmain& main);
// The image's node angles: pan (z), tilt (x), roll (y), in degrees.
float panOf(CQXRmain& main, int32_t i);
float tiltOf(CQXRmain& main, int32_t i);

// Puts the node at its rotation applied to the point (0, radius, 0).
void placeOnRing(NodeTransform& node, float radius);
// The camera's field of view after the ring's radius changed by ratio.
void scaleCameraFov(float ratio);

// After the lap of a closed ring whose steps disagree (the largest well above the
// median, as when one seam took up the angle the others lacked): the tilt difference
// across that seam is spread over the ring, the largest step is given the angle that
// matches its seam best, the other steps are re-spread for the lens that then closes
// the ring. Nothing changes when the steps agree, on an open ring
// or with fewer than three images. Returns the number of pair scores it took.
int closeRing(CQXRmain& main);

// Colour match along a seam: image a with the seam's end points (column x, row y) in its
// pixels, image b with the same points in its pixels. 20000 is a perfect match; a seam
// without a common sample scores 0. Also sets a's right and b's left seam corrections.
float SeamScore(CQXRmain& main, int32_t a, CVector topA, CVector bottomA, int32_t b, CVector topB,
                CVector bottomB);

// The two passes of a seam score over one row of the band: the per-channel sums of
// a - b, and the sum of squares of each pixel's largest |a - b - mean| over its channels.
// a and b point at the row's first pixels (3 bytes each). Every form gives the same
// numbers; the vector forms exist for speed.
enum class SeamKernel { plain, sse2, avx2 };
// The fastest form this processor runs.
SeamKernel bestSeamKernel();
void seamRowSums(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, int64_t sum[3]);
int64_t seamRowTotal(SeamKernel kernel, const uint8_t* a, const uint8_t* b, int pixels, const int32_t mean[3]);
