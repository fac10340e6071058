/*
 * Computes one frame's camera matrices and leaves the visible nodes sorted in the shared
 * visibleNodes list, which the next call overwrites.
 */
#include "viewer/cameraview.h"

#include <algorithm>
#include <cmath>

#include "scene/sceneglobals.h"
#include "scene/scenetables.h"

CameraView evaluateCameraView(SceneTables& tables, camera& cam, float fov, float width, float height) {
  CameraView view;
  tables.CameraMatrix(view.camera, cam);
  // The factor turns degrees into radians: a fov of 90 gives tan(45 degrees), so k1 = 1.
  const float k1 = static_cast<float>(1.0 / std::tan(fov * 0.017453292 * 0.5));
  view.k = CVector(1.0f, k1, height / width);
  view.frame = view.camera;
  view.frame.Scale(view.k.x, view.k.y, view.k.z);
  matrix inverse = view.frame;
  inverse.Invert();
  // Capped because the list's size and count are 16-bit.
  const int capacity = std::min(tables.nodeCount, 0xFFFF);
  visibleNodes.Alloc(static_cast<uint16_t>(capacity));
  uint16_t count = 0;
  tables.EvaluateNode(0, inverse, &count, view.k);
  // Keeps the sort inside the list if the evaluation counted more nodes than were allocated.
  count = std::min<uint16_t>(count, visibleNodes.count);
  // Must precede the sort: NodeDepthBefore gets its node table here.
  setDepthSortNodes(tables.nodes, tables.nodeCount);
  if (visibleNodes.values) std::sort(visibleNodes.values, visibleNodes.values + count, &NodeDepthBefore);
  view.visible = count;
  return view;
}
