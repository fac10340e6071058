#pragma once
// One motion step of the navigation controller, without a window or a table: from the
// cursor's travel in this cycle, the modifier keys and the pending key and DMOV input
// to the move, turn and scale handed to the scene's camera motion.
#include "scene/vecmath.h"

struct ConfigSettings;

// The speed step stays between 1/1024 and 1024: doubling it for ever would reach
// infinity and put NaN into the scene.
constexpr float kSpeedStepMin = 1.0f / 1024.0f;
constexpr float kSpeedStepMax = 1024.0f;
float scaledSpeedStep(float step, float factor);

// A sensitivity or inertia that becomes 0 (or was 0 already) is taken as 0.001. Like
// the speed step, the two stay between 1/1024 and 1024 (by size), and one that is not a number
// any more starts again from its default (byDefault): doubled without end they would
// reach infinity and put NaN into the scene.
constexpr float kSettingMin = 1.0f / 1024.0f;
constexpr float kSettingMax = 1024.0f;
float scaledSetting(float value, float factor, float byDefault);

// What the controller carries from cycle to cycle.
struct FlyState {
  CVector smoothed;    // smoothed turn
  CVector dmovMove;    // DMOV accumulators
  CVector dmovTurn;
  float height = 0.0f;
  float keyTurn = 0.0f;
  float keyMove = 0.0f;
};

struct FlyInput {
  int dx = 0, dy = 0;
  bool shift = false, ctrl = false, alt = false;
  bool drag = false;
};

struct FlyMotion {
  CVector move, turn;
  CVector scale{1.0f, 1.0f, 1.0f};
  // A drag is active: the motion is applied.
  bool apply = false;
  // The motion is large enough to be reported (":MAIN.CONTROL.DMOV").
  bool report = false;
};

// Steps 5 to 13 of the controller's cycle; the DMOV accumulators and the key input are
// consumed, the height and the smoothed turn carried on.
FlyMotion flyStep(FlyState& state, const FlyInput& input, const ConfigSettings& settings);
