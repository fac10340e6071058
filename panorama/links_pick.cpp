// Finding the link under the cursor, selecting a link, and placing a new link's area at
// the mouse position.
#include <algorithm>
#include <cmath>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/links.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "panorama/stitch.h"
#include "scene/dsktbl.h"

namespace {

// Points this close to the camera plane (or behind it) have no screen position.
constexpr float kInFront = 1e-4f;

struct ScreenPoint {
  bool inFront = false;
  float x = 0, y = 0;
};

// The centre of the link's node in view pixels, from its view-space world matrix.
ScreenPoint screenPoint(CQXRmain& main, const PanoLink& link) {
  ScreenPoint p;
  const NodeTransform* t = linkTransform(main, link);
  const float w = static_cast<float>(pano().viewWidth), h = static_cast<float>(pano().viewHeight);
  if (!t || w <= 0 || h <= 0) return p;
  const CVector c = t->world().TransformPoint(CVector(0, 0, 0));
  if (!(c.y > kInFront)) return p;
  p.inFront = true;
  p.x = (c.x / c.y + 1.0f) * w / 2.0f + 1.0f;
  p.y = (1.0f - c.z / c.y) * h / 2.0f + 1.0f;
  return p;
}

// The link under the mouse: hit when the mouse lies within half its width and height
// angle of its centre; the nearest hit wins, an earlier one on a tie.
int32_t pickLink(CQXRmain& main) {
  const camera* cam = currentCamera();
  const float w = static_cast<float>(pano().viewWidth);
  if (!cam || w <= 0) return -1;
  int32_t best = -1;
  float nearest = 1000000.0f;
  for (int32_t i = 0; i < main.linkCount(); ++i) {
    const PanoLink& link = main.links[static_cast<size_t>(i)];
    const ScreenPoint p = screenPoint(main, link);
    if (!p.inFront) continue;
    const float dx = std::fabs(static_cast<float>(main.mouseX) - p.x) * cam->fov() / w;
    const float dy = std::fabs(static_cast<float>(main.mouseY) - p.y) * cam->fov() / w;
    if (link.area[2] / 2.0f >= dx && link.area[3] / 2.0f >= dy && dx + dy < nearest) {
      nearest = dx + dy;
      best = i;
    }
  }
  return best;
}

void showSelected(CQXRmain& main, const PanoLink& link) {
  main.showStatus("%s  %s", link.name.c_str(), (link.description.empty() ? link.url : link.description).c_str());
  main.sendPath(":CONTROL.CURSOR");
  main.sendString("HAND");
}

float degrees(double radians) { return static_cast<float>(radians * kRadToDeg); }

}  // namespace

int selectLink(CQXRmain& main, int32_t index) {
  const PanoLink* link = nullptr;
  if (index == -1) {
    main.linkUnderCursor = pickLink(main);
    link = linkAt(main, main.linkUnderCursor);
  } else if ((link = linkAt(main, index))) {
    main.selectedLink = index;
    main.linkUnderCursor = index;
    const ScreenPoint p = screenPoint(main, *link);
    if (p.inFront) {
      main.bus->writePath(":CONTROL.CURSOR.POS");
      main.writeInt(static_cast<int>(p.x));
      main.writeInt(static_cast<int>(p.y));
    }
  }
  if (!link) return 0;
  showSelected(main, *link);
  return 1;
}

int setLink(CQXRmain& main, int32_t index) {
  traceLog("setLink %d (%d,%d)\n", index, main.mouseX, main.mouseY);
  PanoLink* link = linkAt(main, index);
  if (!link) return static_cast<int>(BUS_MALFORMED);
  updateLink(main, index, 1);
  const camera* cam = currentCamera();
  const NodeTransform* cameraTransform = cameraNode();
  if (!cam || !cameraTransform) return static_cast<int>(BUS_NOTHING);
  const double f = cam->fov() * kDegToRad;
  const double w = pano().viewWidth, h = pano().viewHeight;
  const double x = main.mouseX, y = main.mouseY;
  const double spread = std::tan(f / 2);
  const float a = w > 0 ? degrees(std::atan(spread * (w - 2 * x) / w)) : 0.0f;
  const float tilt = w > 0 ? degrees(std::atan(spread * (h - 2 * y) / w)) : 0.0f;
  const float halfFov = cam->fov() / 2.0f;
  const float edge = halfFov > 0 ? std::fabs(a / halfFov) * 0.2f : 0.0f;
  const CVector turned = cameraTransform->baseRotation();
  link->area[0] = turned.z + a;
  link->area[1] = tilt * (1.0f - edge) + turned.x;
  moveLink(main, 0.0f, 0.0f);
  return 0;
}
