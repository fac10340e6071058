#pragma once
// One rendered frame's scene work, as the scene stream does it, without an engine: the
// frame advance to a given current frame, the animation (and the tracks right after it),
// the camera's matrix and view scale, the node evaluation from node 0 and the depth
// sort. The clock is the tool's own: it starts at 1000 ms and advances by a fixed step
// after every frame, so motion is reproducible.
#include <cstdint>
#include <cstdio>

#include "scene/vecmath.h"
#include "viewer/cameraview.h"

class CDskTbl;
class CTrack;
class SceneTables;
struct camera;



struct FrameSettings {
  int width = 640;
  int height = 480;
  uint32_t clockStep = 40;
};

class SceneFrames {
 public:
  SceneFrames(CDskTbl& table, const FrameSettings& settings);
  ~SceneFrames();
  SceneFrames(const SceneFrames&) = delete;
  SceneFrames& operator=(const SceneFrames&) = delete;

  // Renders one frame at the current frame value; false without a camera to look through.
  bool render(float current, int playState, CTrack* track);
  // The visible list with depth keys, the clip values and each listed node's world matrix.
  void print(std::FILE* out) const;

  int visibleCount() const { return visible_; }

 private:
  CDskTbl& table_;
  FrameSettings settings_;
  int visible_ = 0;
  float current_ = 0;
};

// Parses "WxH"; false when it is not two positive numbers.
bool parseSize(const char* text, FrameSettings& settings);
