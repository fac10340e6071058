#include "viewer/flystep.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/config.h"

namespace {
// A scale exponent per cycle stays within ln 1024 either way, so one fast cycle cannot
// overflow the node's scale.
const float kMaxScaleExponent = std::log(1024.0f);

float exponent(float e) { return std::exp(std::clamp(e, -kMaxScaleExponent, kMaxScaleExponent)); }

CVector times(const CVector& v, float k) { return {v.x * k, v.y * k, v.z * k}; }

const ConfigSettings& defaults() {
  static const ConfigSettings settings;
  return settings;
}

// A sensitivity or inertia as the configuration gave it: 0 stays 0 (no turning) until a
// key changes it, but one beyond the keys' limit or not a number would put infinity
// or NaN into the scene.
float settingInUse(float value, float byDefault) {
  return std::isnan(value) ? byDefault : std::clamp(value, -kSettingMax, kSettingMax);
}

// Step 8: Ctrl scales, Alt moves, a plain drag turns.
void modifierMotion(FlyMotion& m, CVector& abc, const FlyInput& in, const ConfigSettings& cfg, float step) {
  const float dx = static_cast<float>(in.dx), dy = static_cast<float>(in.dy);
  const float sens = settingInUse(cfg.mouseSensitivity, defaults().mouseSensitivity);
  if (in.ctrl) {
    const float a = dx * sens * step * 0.002f, b = -dy * sens * step * 0.002f;
    if (in.shift) {
      const float s = exponent(a + b);
      m.scale = {s, s, s};
    } else if (in.alt) {
      m.scale = {exponent(a + b), 1.0f, exponent(-(a + b))};
    } else {
      m.scale = {exponent(a), 1.0f, exponent(b)};
    }
  } else if (in.alt) {
    m.move.x = dx * sens * step * 0.2f;
    m.move.z = -dy * sens * step * 0.2f;
  } else if (in.drag) {
    const float p = dx * sens * 0.2f, q = dy * sens * 0.2f;
    m.turn.x += p, abc.x += p;
    m.turn.y += q, abc.y += q;
  }
}
}  // namespace

float scaledSpeedStep(float step, float factor) {
  const float next = step * factor;
  if (std::isnan(next)) return 1.0f;
  return std::clamp(next, kSpeedStepMin, kSpeedStepMax);
}

float scaledSetting(float value, float factor, float byDefault) {
  const float next = value * factor;
  if (std::isnan(next)) return byDefault;
  if (next == 0.0f) return 0.001f;
  // A negative value (the mouse turned round) keeps its sign.
  return std::copysign(std::clamp(std::fabs(next), kSettingMin, kSettingMax), next);
}

FlyMotion flyStep(FlyState& s, const FlyInput& in, const ConfigSettings& cfg) {
  FlyMotion m;
  const float step = scaledSpeedStep(cfg.velocityStep, 1.0f);
  m.move = std::exchange(s.dmovMove, CVector());
  m.turn = std::exchange(s.dmovTurn, CVector());
  CVector abc{s.keyTurn + m.turn.x, s.keyMove + m.turn.y, m.turn.z};
  const float inertia = settingInUse(cfg.inertia, defaults().inertia);
  float k = inertia;
  if (cfg.horizontalMove && (s.keyTurn != 0.0f || s.keyMove != 0.0f)) {
    if (s.keyMove > 0.0f) s.height += step;
    if (s.keyMove < 0.0f) s.height -= step;
    s.keyMove = 0.0f;
    k = inertia * 0.1f;
  }
  m.move.y += s.height * 0.25f;
  modifierMotion(m, abc, in, cfg, step);
  s.smoothed = times(s.smoothed, 0.95f) + times(abc, 0.05f);
  m.turn = m.turn + times(s.smoothed, k);
  m.turn.x *= -0.0625f;
  m.turn.y *= -0.0625f;
  m.turn.z *= 0.0625f;
  s.keyTurn = 0.0f;
  s.keyMove = 0.0f;
  if (cfg.horizontalMove) m.turn.y = 0.0f;
  if (!in.drag) return m;
  m.apply = true;
  if (in.shift) std::swap(m.turn.y, m.turn.z);
  m.report = m.move.AbsSum() + m.turn.AbsSum() > 1e-6f;
  return m;
}
