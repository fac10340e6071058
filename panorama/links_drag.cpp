// The Move HotSpot drag: the navigation controller turns the correction node, whose
// angles become the selected link's place (move) or its size (resize); and the start of
// such a drag from the context menu's Move and Scale commands.
#include <algorithm>
#include <cmath>

#include "bus.h"
#include "panorama/commands.h"
#include "panorama/links.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"

namespace {

constexpr uint16_t kCorrectionNode = 1;

float degrees(double radians) { return static_cast<float>(radians * kRadToDeg); }

NodeTransform* correctionNode() {
  RingScene scene = ringScene();
  if (!scene.transforms || scene.transformCount <= kCorrectionNode) return nullptr;
  return &scene.transforms[kCorrectionNode];
}

// Degrees of link angle per degree of correction turn: the field of view spread over
// the view, 40 pixels to the degree. 0 without a view width.
float angleScale() {
  const camera* cam = currentCamera();
  if (!cam || pano().viewWidth <= 0) return 0.0f;
  return cam->fov() * 40.0f / static_cast<float>(pano().viewWidth);
}

// The largest angle a link may span: what the reference side covers at half the ring
// radius.
float largestSpan(CQXRmain& main) {
  return 2.0f * degrees(std::atan2(pano().referenceSide / 2.0f, firstImageDistance(main) / 2.0f));
}

float limited(float value, float low, float high) { return std::max(low, std::min(value, high)); }

}  // namespace

int moveLink(CQXRmain& main, float dx, float dy) {
  PanoLink* link = linkAt(main, main.selectedLink);
  NodeTransform* correction = correctionNode();
  if (!link || !correction) return 0;
  const float span = std::max(1.0f, largestSpan(main));
  const float scale = angleScale();
  CVector turn = correction->baseRotation();
  if (!linkEditing().dragMoves) {
    link->area[2] = std::fabs(turn.z) * scale;
    link->area[3] = std::fabs(turn.x) * scale;
  }
  link->area[2] = limited(link->area[2], 1.0f, span);
  link->area[3] = limited(link->area[3], 1.0f, span);
  const float tiltLimit = pano().spherical ? 90.0f : (span + link->area[3]) / 2.0f;
  if (linkEditing().dragMoves) {
    if (turn.x > tiltLimit || turn.x < -tiltLimit) {
      turn.x = limited(turn.x, -tiltLimit, tiltLimit);
      correction->SetBaseRotation(turn);
      correction->SetState(kMotionSettle);
    }
    link->area[0] = turn.z;
    link->area[1] = turn.x;
    if (NodeTransform* cameraTransform = cameraNode()) {
      CVector view = cameraTransform->baseRotation();
      view.z += dx * 0.9f;
      view.x += dy * std::min(tiltLimit * 0.02f, 1.0f);
      cameraTransform->SetBaseRotation(view);
      cameraTransform->SetState(kMotionSettle);
    }
  }
  link->area[1] = limited(link->area[1], -tiltLimit, tiltLimit);
  placeLinkNode(main, *link);
  main.showStatus("%s: area = %0.1f, %0.1f, %0.1f, %0.1f", link->name.c_str(), link->area[0], link->area[1],
                  link->area[2], link->area[3]);
  return 1;
}

void moveLinkDrag(CQXRmain& main, float x, float y) { moveLink(main, x, y); }

namespace {

// Move (1) or resize (0) the link under the cursor by dragging.
int beginLinkDrag(CQXRmain& main, int moves) {
  if (main.images.empty() || !sceneHasNodes()) return static_cast<int>(BUS_NOTHING);
  PanoLink* link = linkAt(main, main.linkUnderCursor);
  if (!link) return 0;
  main.selectedLink = main.linkUnderCursor;
  main.setControl(kModeMoveHotspot);
  linkEditing().dragMoves = moves;
  NodeTransform* t = linkTransform(main, *link);
  NodeTransform* correction = correctionNode();
  if (!t || !correction) return 0;
  const CVector turned = t->baseRotation(), size = t->baseScale();
  const float half = firstImageDistance(main) / 2.0f;
  link->area[0] = turned.z;
  link->area[1] = turned.x;
  link->area[2] = 2.0f * degrees(std::atan2(size.x, half));
  link->area[3] = 2.0f * degrees(std::atan2(size.z, half));
  const float scale = angleScale();
  if (moves)
    correction->SetBaseRotation(CVector(link->area[1], 0.0f, link->area[0]));
  else
    correction->SetBaseRotation(scale > 0 ? CVector(-link->area[3] / scale, 0.0f, -link->area[2] / scale)
                                          : CVector(0, 0, 0));
  correction->SetState(kMotionSettle);
  main.bus->writePath(":CONTROL.DOWN");
  main.writeInt(1);
  return 0;
}

}  // namespace

int OnMoveLink(CQXRmain& main) { return beginLinkDrag(main, 1); }
int OnScaleLink(CQXRmain& main) { return beginLinkDrag(main, 0); }
