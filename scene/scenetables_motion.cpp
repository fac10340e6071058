// SceneTables: user motion of nodes by dead reckoning. An input sets a node's base,
// rate and reference time; every frame places the node at base + rate x (now - reference)
// without further messages.
#include <algorithm>
#include <cmath>

#include "core/config.h"
#include "platform/clock.h"
#include "scene/sceneglobals.h"
#include "scene/scenetables.h"

double lastInputTime = 0.0;

namespace {

CVector along(const CVector& base, const CVector& rate, int32_t e) {
  if (e >= 0 && e <= 1) return base;
  return base + rate.Scale(static_cast<float>(e));
}

CVector times(const CVector& a, const CVector& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

bool isDummy(uint8_t type) { return type == kNodeDummy || type == kNodeDummy2; }

// Milliseconds from the last motion input to now on the 32-bit clock, at least 10.
uint32_t inputInterval(uint32_t now) {
  const uint32_t last = static_cast<uint32_t>(static_cast<int64_t>(lastInputTime));
  const int32_t dt = static_cast<int32_t>(now - last);
  return static_cast<uint32_t>(std::max(dt, 10));
}

}  // namespace

void SceneTables::MotionStep(int n, uint32_t now) {
  if (!HasNode(n)) return;
  NodeTransform& xf = transforms[n];
  // Times wrap around on the 32-bit clock; the difference is taken modulo 2^32.
  const int32_t e = static_cast<int32_t>(now - xf.referenceTime());
  uint16_t state = xf.state();
  if ((state & kMotionWaiting) && e >= 0) state = static_cast<uint16_t>((state & ~kMotionWaiting) | kMotionMoving);
  const CVector position = along(xf.basePosition(), xf.positionRate(), e);
  const CVector rotation = along(xf.baseRotation(), xf.rotationRate(), e);
  const CVector scale = along(xf.baseScale(), xf.scaleRate(), e);

  xf.SetFlags(xf.flags() | kTransformMoved);
  matrix extra = matrix::Identity();
  const CVector turn = rotation.Wrap(180.0f);
  extra.SetRotation(turn.x, turn.y, turn.z);
  extra.SetTranslation(position.Scale(configSettings().scaleUnit));
  if (isDummy(nodes[n].type())) {
    // A dummy turns about its pivot and moves against its position.
    const CVector pivot = nodes[n].pivot();
    extra.SetTranslation(pivot - extra.TransformPoint(pivot));
  }
  extra.Scale(scale.x, scale.y, scale.z);
  xf.SetExtra(extra);
  xf.SetPosition(position);
  xf.SetRotation(rotation);
  xf.SetScale(scale);
  xf.SetLastStep(now);
  if (state & kMotionSettle) {
    xf.SetBasePosition(position);
    xf.SetBaseRotation(rotation);
    xf.SetBaseScale(scale);
    xf.SetPositionRate({});
    xf.SetRotationRate({});
    xf.SetScaleRate({});
    state = kMotionIdle;
  }
  xf.SetState(state);
}

uint32_t SceneTables::TouchCurrentNode(bool atEnd) {
  const int n = CurrentNode();
  if (n < 0) return 0;
  const uint32_t t = lv::timeGetTime();
  lastInputTime = t;
  NodeTransform& xf = transforms[n];
  xf.SetFlags(xf.flags() | kTransformMoved);
  if (xf.state() != kMotionIdle) {
    // The last input's motion reaches its end at the reference time.
    if (atEnd) xf.SetReferenceTime(t);
    xf.SetState(kMotionSettle);
    MotionStep(n, t);
  }
  xf.SetStartTime(t);
  xf.SetReferenceTime(t);
  return t;
}

void SceneTables::MoveCurrent(const CVector& m, const CVector& r, const CVector& s, int mode, int keepMoving) {
  const int n = CurrentNode();
  if (n < 0) return;
  NodeTransform& xf = transforms[n];
  if (xf.state() & kMotionWaiting) return;
  CVector d, turn, factor(1, 1, 1);
  switch (mode) {
    case 0: d = {m.z, -m.x, m.y}; turn = {r.y, r.z, r.x}; factor = {s.y, s.z, s.x}; break;
    case 1: d = {m.y, m.z, m.x}; turn = {r.x, r.y, r.z}; factor = {s.x, s.y, s.z}; break;
    case 2: d = {m.y, -m.x, m.z}; turn = {r.z, r.x, r.y}; factor = {s.z, s.x, s.y}; break;
    default: break;
  }
  xf.SetFlags(xf.flags() | kTransformMoved);
  const CVector baseScale = xf.baseScale();
  const CVector newScale = times(baseScale, factor);
  const CVector newRotation = xf.baseRotation() + turn;
  matrix rotation = matrix::Identity();
  rotation.SetRotation(newRotation.x, newRotation.y, newRotation.z);
  const CVector turned = rotation.TransformPoint(d);
  const CVector newPosition = xf.basePosition() + turned;

  const uint32_t now = lv::timeGetTime();
  const uint32_t dt = inputInterval(now);
  const float ms = static_cast<float>(dt);
  xf.SetPositionRate(turned.Divide(ms));
  xf.SetRotationRate(turn.Divide(ms));
  xf.SetScaleRate((newScale - baseScale).Divide(ms));
  xf.SetBasePosition(newPosition);
  xf.SetBaseRotation(newRotation);
  xf.SetBaseScale(newScale);
  xf.SetStartTime(now);
  xf.SetReferenceTime(now + dt);
  const float motion = xf.positionRate().AbsSum() + xf.rotationRate().AbsSum() + xf.scaleRate().AbsSum();
  xf.SetState(!keepMoving && motion <= 0.0001f ? kMotionSettle : kMotionMoving);
  lastInputTime = now;
}
