#include "scene_frame.h"

#include <cmath>
#include <cstdlib>

#include "platform/clock.h"
#include "scene/sceneglobals.h"
#include "scene/scenetables.h"
#include "scene/slotrecords.h"
#include "scene/track.h"

namespace {
uint32_t toolNow = 1000;
uint32_t toolClock() { return toolNow; }

void printMatrix(std::FILE* out, const matrix& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) std::fprintf(out, " %.6g", m.m[r][c]);
}
}  // namespace

bool parseSize(const char* text, FrameSettings& settings) {
  char* end = nullptr;
  const long w = std::strtol(text, &end, 10);
  if (!end || (*end != 'x' && *end != 'X')) return false;
  const long h = std::strtol(end + 1, &end, 10);
  if (!end || *end || w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
  settings.width = static_cast<int>(w);
  settings.height = static_cast<int>(h);
  return true;
}

SceneFrames::SceneFrames(CDskTbl& table, const FrameSettings& settings) : table_(table), settings_(settings) {
  toolNow = 1000;
  lv::setClockForTest(&toolClock);
}

SceneFrames::~SceneFrames() {
  lv::setClockForTest(nullptr);
  visibleNodes.Free();
}

bool SceneFrames::render(float current, int playState, CTrack* track) {
  current_ = current;
  visible_ = 0;
  if (FrameRange* range = table_.SlotRecords<FrameRange>(kSlotFrameRange)) range->SetCurrent(current);
  SceneTables tables(&table_);
  tables.Animate();
  if (track) track->animate(current, playState);
  int index = table_.viewState().currentCamera();
  if (index == kNone) index = 0;
  camera* cam = slotRecord<camera>(table_, kSlotCameras, index);
  if (!cam || !tables.nodes) {
    toolNow += settings_.clockStep;
    return false;
  }
  visible_ = evaluateCameraView(tables, *cam, cam->fov(), static_cast<float>(settings_.width),
                                static_cast<float>(settings_.height)).visible;
  toolNow += settings_.clockStep;
  return true;
}

void SceneFrames::print(std::FILE* out) const {
  int count = 0;
  const node* nodes = slotRecords<node>(table_, kSlotNodes, count);
  int transformCount = 0;
  const NodeTransform* xf = slotRecords<NodeTransform>(table_, kSlotTransforms, transformCount);
  std::fprintf(out, "frame %.6g animation %.6g visible %d\n", current_, animationFrame, visible_);
  std::fprintf(out, "clip near %.6g far %.6g\n", defaultNearClip, defaultFarClip);
  for (int i = 0; i < visible_; ++i) {
    const int n = visibleNodes.values[i];
    if (n >= count || n >= transformCount) continue;
    std::fprintf(out, "  %d %s key %.6g world", n, nodes[n].name().c_str(), nodes[n].depthKey());
    printMatrix(out, xf[n].world());
    std::fprintf(out, "\n");
  }
}
