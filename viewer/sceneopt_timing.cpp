/*
 * Converts between the stored milliseconds per frame and the frames per second on display; Ok
 * stores nothing unless Check passes.
 */
#include "viewer/sceneopt_timing.h"

#include <cmath>

#include "scene/dsktbl.h"

void TimingPageModel::Open(const CDskTbl& table) {
  const SceneSettings settings = table.settings();
  values.timeBased = settings.intValue(SceneSettings::kTimeBased);
  const float milliseconds = settings.floatValue(SceneSettings::kFrameMilliseconds);
  // 40 ms gives 25 fps, the default rate; a stored 0 would divide by zero and is shown as 1000
  // fps.
  values.fps = milliseconds == 0.0f ? 1000.0f : 1000.0f / milliseconds;
  values.rateChoice = values.fps != kDefaultFps ? kCustomRate : kDefaultRate;
}

bool TimingPageModel::Check() {
  // With the default rate chosen fps goes untested, since Ok then uses kDefaultFps.
  if (values.rateChoice != kCustomRate || (std::isfinite(values.fps) && values.fps > 0.0f)) return true;
  site_.warn("The frame rate must be a number above 0!");
  return false;
}

bool TimingPageModel::Ok(CDskTbl& table) {
  if (!Check()) return false;
  SceneSettings settings = table.settings();
  settings.SetInt(SceneSettings::kTimeBased, values.timeBased);
  const float fps = values.rateChoice == kCustomRate ? values.fps : kDefaultFps;
  settings.SetFloat(SceneSettings::kFrameMilliseconds, 1000.0f / fps);
  table.SetSettings(settings);
  return true;
}
