#pragma once
// One frame's view through a camera, as the scene stream computes it: C the camera's
// matrix, k the view scale (1, 1 / tan(fov / 2), height / width), S = C scaled by k
// (the frame matrix), and the node evaluation from node 0 under S's inverse, whose
// visible list (visibleNodes) is sorted by depth key, nearest first.
#include "scene/vecmath.h"

class SceneTables;
struct camera;

struct CameraView {
  matrix camera;
  matrix frame;
  CVector k;
  int visible = 0;
};

// fov in degrees (the caller keeps it where a projection exists: 1 to 179).
CameraView evaluateCameraView(SceneTables& tables, camera& cam, float fov, float width, float height);
