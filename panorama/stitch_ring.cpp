// The ring's scene records, an image node's matrix, the camera's tilt limits, the image
// facing the camera, and the trial forms of the two moves.
#include <algorithm>
#include <cmath>

#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"

namespace {
constexpr uint16_t kCameraNode = 2;
}  // namespace

StitchRun& stitchRun() {
  static StitchRun run;
  return run;
}

namespace {
const RingScene* stepScene = nullptr;

RingScene findRingScene() {
  RingScene scene;
  scene.table = sceneTable();
  if (!scene.table) return scene;
  scene.transforms = scene.table->SlotRecords<NodeTransform>(kSlotTransforms);
  if (scene.transforms) scene.transformCount = scene.table->SlotCount(kSlotTransforms);
  scene.materials = scene.table->SlotRecords<CMtl>(kSlotMaterials);
  if (scene.materials) scene.materialCount = scene.table->SlotCount(kSlotMaterials);
  return scene;
}
}  // namespace

RingScene ringScene() { return stepScene ? *stepScene : findRingScene(); }

RingSceneCache::RingSceneCache() : scene_(findRingScene()), outer_(stepScene) {
  if (!outer_) stepScene = &scene_;
}
RingSceneCache::~RingSceneCache() {
  if (!outer_) stepScene = nullptr;
}

ImageTexture imageTexture(CQXRmain& main, int32_t i) {
  ImageTexture t;
  RingScene scene = ringScene();
  const int32_t row = main.images[static_cast<size_t>(i)].node - 3;
  if (!scene.materials || row < 0 || static_cast<uint32_t>(row) >= scene.materialCount) return t;
  const CMtl& m = scene.materials[row];
  if (m.bitsPerPixel() != 24 || m.width() == 0 || m.height() == 0) return t;
  const DskDescriptor* d = scene.table->Descriptor(m.pixels());
  if (!d || !scene.table->Present(m.pixels())) return t;
  const uint64_t need = static_cast<uint64_t>(m.width()) * m.height() * 3;
  if (d->bytes() < need || dskSize(d->block()) < need) return t;
  t.pixels = scene.table->Block(m.pixels());
  t.width = m.width();
  t.height = m.height();
  return t;
}

bool ringReady(CQXRmain& main) {
  if (main.images.empty() || !sceneHasNodes()) return false;
  RingScene scene = ringScene();
  if (!scene.transforms || scene.transformCount <= kCameraNode) return false;
  for (const PanoImage& image : main.images)
    if (image.node < 0 || static_cast<uint32_t>(image.node) >= scene.transformCount) return false;
  return true;
}

NodeTransform& imageNode(CQXRmain& main, int32_t i) {
  // A ring without images (or whose list names a node the scene lacks) has no node to
  // give: the caller gets one that hangs nowhere, reads zero angles and moves nothing.
  static NodeTransform nowhere;
  const int32_t n = main.imageCount();
  const RingScene scene = ringScene();
  if (n <= 0 || !scene.transforms) return nowhere = NodeTransform{};
  const int32_t node = main.images[static_cast<size_t>(((i % n) + n) % n)].node;
  if (node < 0 || static_cast<uint32_t>(node) >= scene.transformCount) return nowhere = NodeTransform{};
  return scene.transforms[node];
}

NodeTransform* cameraNode() {
  RingScene scene = ringScene();
  if (!scene.transforms || scene.transformCount <= kCameraNode) return nullptr;
  return &scene.transforms[kCameraNode];
}

camera* currentCamera() {
  CDskTbl* table = sceneTable();
  if (!table || !table->SlotPresent(kSlotCameras)) return nullptr;
  camera* cameras = table->SlotRecords<camera>(kSlotCameras);
  if (!cameras) return nullptr;
  uint16_t index = table->viewState().currentCamera();
  if (index >= table->SlotCount(kSlotCameras)) return nullptr;
  return &cameras[index];
}

float ringRadius(CQXRmain& main) { return imageNode(main, 0).basePosition().Length(); }
float panOf(CQXRmain& main, int32_t i) { return imageNode(main, i).baseRotation().z; }
float tiltOf(CQXRmain& main, int32_t i) { return imageNode(main, i).baseRotation().x; }

matrix updateNodeMatrix(NodeTransform& transform) {
  // The angles are reduced for the matrix only: the search compares absolute angles with
  // the stored ones, which must not jump by 360 between two trials.
  CVector angles = transform.baseRotation().Wrap(180.0f);
  matrix m = matrix::Identity();
  m.SetRotation(angles.x, angles.y, angles.z);
  m.SetTranslation(transform.basePosition());
  CVector scale = transform.baseScale();
  m.Scale(scale.x, scale.y, scale.z);
  transform.SetExtra(m);
  transform.SetFlags(static_cast<uint8_t>(transform.flags() | 1u));
  return m;
}

int clampCameraTilt(CQXRmain& main) {
  if (!ringReady(main)) return 0;
  NodeTransform* cameraTransform = cameraNode();
  float lower = -90.0f, upper = 90.0f;
  if (!pano().spherical) {
    float e = static_cast<float>(std::atan2(pano().maxHeight, ringRadius(main)) * kRadToDeg);
    float u = tiltOf(main, 0);
    lower = std::max(-80.0f, u - e);
    upper = std::min(80.0f, u + e);
  }
  CVector angles = cameraTransform->baseRotation();
  float tilt = std::clamp(angles.x, lower, upper);
  if (tilt != angles.x) {
    angles.x = tilt;
    cameraTransform->SetBaseRotation(angles);
    cameraTransform->SetState(1);
  }
  return 1;
}

int findFacingImage(CQXRmain& main) {
  if (!ringReady(main)) return 1;
  float cameraPan = cameraNode()->baseRotation().z;
  int32_t facing = 0;
  float nearest = INFINITY;
  for (int32_t j = 0; j < main.imageCount(); ++j) {
    float distance = std::fabs(NearestAngle(panOf(main, j), cameraPan) - cameraPan);
    if (distance < nearest) {
      nearest = distance;
      facing = j;
    }
  }
  StitchRun& run = stitchRun();
  run.facing = facing;
  // The image the view faces is the one the tuning drags move.
  if (main.state != kStateStitching) run.current = facing;
  return 1;
}

int tryImage(CQXRmain& main, float pan, float tilt) {
  if (!ringReady(main)) return 0;
  const int32_t current = stitchRun().current;
  return moveImage(main, pan - panOf(main, current), tilt - tiltOf(main, current));
}

int tryCorrection(CQXRmain& main, float pan, float tilt) {
  if (!ringReady(main) || main.imageCount() < 2) return 0;
  return correctLens(main, pan - panOf(main, 0), tilt - tiltOf(main, 0));
}

// The drags of the edit modes: horizontal mouse motion turns, vertical motion tilts.
void tiltLensDrag(CQXRmain& main, float x, float y) { correctLens(main, x, y); }
void moveImageDrag(CQXRmain& main, float x, float y) { moveImage(main, x, y); }
