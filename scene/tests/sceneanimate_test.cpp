// Frame animation, user motion and the camera matrix of the scene evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/config.h"
#include "platform/clock.h"
#include "scene/sceneglobals.h"
#include "scenefixture.h"

namespace {

uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lv::setClockForTest(&fakeClock);
    fakeNow = 1000;
    lastInputTime = 0;
  }
  void TearDown() override { lv::setClockForTest(nullptr); }
};

// Eleven keys along x (key i at x = 10 i), last frame 10.
struct KeyedScene : SceneFixture {
  KeyedScene() : SceneFixture(2, 11, 10) {
    link(1, 0);
    std::vector<matrix> keys;
    for (int i = 0; i <= 10; ++i) keys.push_back(translationKey(10.0f * i));
    matrixKeys(1, keys);
  }
};

struct FrameCase {
  float current;
  float frame;    // animation frame expected
  float x;        // local translation of the keyed node
};

TEST(Animate, FrameWrapsIntoTheRangeAndBlendsKeys) {
  const FrameCase cases[] = {
      {23.5f, 3.5f, 35.0f}, {-0.5f, 9.5f, 95.0f}, {3.0f, 3.0f, 30.0f}, {10.0f, 0.0f, 0.0f},
      {-10.0f, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f},    {INFINITY, 0.0f, 0.0f}, {1e30f, 0.0f, 0.0f},
  };
  for (const FrameCase& c : cases) {
    KeyedScene s;
    s.frames().SetCurrent(c.current);
    SceneTables tables(&s.table);
    tables.Animate();
    EXPECT_FLOAT_EQ(animationFrame, c.frame) << c.current;
    EXPECT_FLOAT_EQ(s.xf(1).local().m[0][3], c.x) << c.current;
  }
}

TEST(Animate, OneKeyHideKeysTracksAndShortKeyArrays) {
  SceneFixture s(4, 11, 10);
  s.link(1, 0);
  s.link(2, 1);
  s.link(3, 0);
  s.matrixKeys(0, {translationKey(7)});                    // one key: every frame
  s.hideKeys(0, {1});                                      // one hide key: every frame
  s.matrixKeys(3, {translationKey(1), translationKey(2), translationKey(3)});  // shorter than the range
  s.hideKeys(3, {0, 0, 0, 1});
  s.matrixKeys(2, {translationKey(5), translationKey(6)});
  s.xf(1).SetFlags(kTransformTracked);  // left to a track with its subtree
  s.xf(1).SetLocal(translationKey(-1));
  s.xf(2).SetLocal(translationKey(-2));
  s.frames().SetCurrent(7.5f);
  SceneTables tables(&s.table);
  tables.Animate();
  EXPECT_FLOAT_EQ(s.xf(0).local().m[0][3], 7.0f);
  EXPECT_TRUE(s.xf(0).flags() & kTransformHidden);
  EXPECT_FLOAT_EQ(s.xf(1).local().m[0][3], -1.0f);
  EXPECT_FLOAT_EQ(s.xf(2).local().m[0][3], -2.0f);
  EXPECT_FLOAT_EQ(s.xf(3).local().m[0][3], 3.0f);  // held on its last key
  EXPECT_TRUE(s.xf(3).flags() & kTransformHidden);
  s.frames().SetCurrent(1.0f);
  tables.Animate();
  EXPECT_FALSE(s.xf(3).flags() & kTransformHidden);
  // A hide-key field of 0 names no array, though descriptor 0 (here the nodes) holds bytes.
  s.nodeAt(3).SetHideKeys(0);
  tables.Animate();
  EXPECT_FALSE(s.xf(3).flags() & kTransformHidden);
}

TEST(Animate, ResetLocalMatricesTakesTheFirstKey) {
  KeyedScene s;
  s.xf(0).SetLocal(translationKey(4));
  s.xf(1).SetLocal(translationKey(4));
  SceneTables(&s.table).ResetLocalMatrices();
  expectNear(s.xf(0).local(), matrix::Identity(), 0, "no keys");
  expectNear(s.xf(1).local(), translationKey(0), 0, "first key");
}

struct ModeCase {
  int mode;
  CVector position, rotation, scale;
};

TEST_F(ClockTest, MoveCurrentMapsDeltasByMode) {
  const CVector m(1, 2, 3), r(10, 20, 30), f(2, 3, 4);
  const ModeCase cases[] = {
      {0, {3, -1, 2}, {20, 30, 10}, {3, 4, 2}},
      {1, {2, 3, 1}, {10, 20, 30}, {2, 3, 4}},
      {2, {2, -1, 3}, {30, 10, 20}, {4, 2, 3}},
      {3, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
  };
  for (const ModeCase& c : cases) {
    SceneFixture s(1);
    SceneTables tables(&s.table);
    tables.MoveCurrent(m, {0, 0, 0}, {1, 1, 1}, c.mode, 0);
    EXPECT_EQ(s.xf(0).basePosition(), c.position) << c.mode;
    SceneFixture s2(1);
    SceneTables tables2(&s2.table);
    tables2.MoveCurrent({0, 0, 0}, r, f, c.mode, 0);
    EXPECT_EQ(s2.xf(0).baseRotation(), c.rotation) << c.mode;
    EXPECT_EQ(s2.xf(0).baseScale(), c.scale) << c.mode;
    EXPECT_TRUE(s2.xf(0).flags() & kTransformMoved);
  }
}

TEST_F(ClockTest, MovesCloserThanTenMillisecondsUseTen) {
  SceneFixture s(1);
  s.mesh(0, "moved");
  SceneTables tables(&s.table);
  lastInputTime = 997;
  tables.MoveCurrent({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, 0);  // settles: nothing moves
  EXPECT_EQ(s.xf(0).state(), kMotionSettle);
  fakeNow = 1003;
  tables.MoveCurrent({0, 10, 0}, {0, 0, 0}, {1, 1, 1}, 1, 0);  // 3 ms later
  EXPECT_EQ(s.xf(0).state(), kMotionMoving);
  EXPECT_EQ(s.xf(0).startTime(), 1003u);
  EXPECT_EQ(s.xf(0).referenceTime(), 1013u);
  EXPECT_FLOAT_EQ(s.xf(0).positionRate().x, 1.0f);
  EXPECT_EQ(lastInputTime, 1003.0);
  // Between inputs the node glides from the old base to the new one.
  fakeNow = 1008;
  tables.Animate();
  EXPECT_FLOAT_EQ(s.xf(0).position().x, 5.0f);
  EXPECT_FLOAT_EQ(s.xf(0).extra().m[0][3], 5.0f * configSettings().scaleUnit);
  fakeNow = 1020;
  tables.Animate();
  EXPECT_FLOAT_EQ(s.xf(0).position().x, 17.0f);  // keeps its speed after the reference time
}

TEST_F(ClockTest, ZeroMoveSettlesOnceAtItsBase) {
  SceneFixture s(1);
  s.mesh(0, "still");
  s.xf(0).SetBasePosition({1, 2, 3});
  SceneTables tables(&s.table);
  tables.MoveCurrent({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, 0);
  EXPECT_EQ(s.xf(0).state(), kMotionSettle);
  EXPECT_TRUE(tables.Animate());
  EXPECT_EQ(s.xf(0).state(), kMotionIdle);
  EXPECT_EQ(s.xf(0).extra().GetColumn(3), CVector(1, 2, 3));
  EXPECT_FALSE(tables.Animate());  // nothing steps any more
  // With keep moving the state stays moving.
  tables.MoveCurrent({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, 1);
  EXPECT_EQ(s.xf(0).state(), kMotionMoving);
}

TEST_F(ClockTest, MotionStepWaitsWrapsAndTurnsDummiesAboutTheirPivot) {
  SceneFixture s(1);
  s.nodeAt(0).SetType(kNodeDummy);
  s.nodeAt(0).SetPivot({1, 0, 0});
  NodeTransform& xf = s.xf(0);
  xf.SetBaseRotation({0, 0, 90});
  xf.SetState(kMotionWaiting);
  xf.SetReferenceTime(0xFFFFFFF0u);
  SceneTables tables(&s.table);
  tables.MoveCurrent({5, 5, 5}, {0, 0, 0}, {1, 1, 1}, 1, 0);  // waiting: ignored
  EXPECT_EQ(xf.basePosition(), CVector(0, 0, 0));
  tables.MotionStep(0, 0x10u);  // 32 ms after the reference across the wrap
  EXPECT_EQ(xf.state(), kMotionMoving);
  EXPECT_EQ(xf.lastStep(), 0x10u);
  const matrix e = xf.extra();
  EXPECT_NEAR(e.m[0][3], 1.0f, 1e-6);
  EXPECT_NEAR(e.m[1][3], -1.0f, 1e-6);
  EXPECT_NEAR(e.m[1][0], 1.0f, 1e-6);  // turned 90 degrees about z
}

TEST_F(ClockTest, TouchCurrentNodeStampsAndSettles) {
  SceneFixture s(2);
  s.xf(0).SetState(kMotionMoving);
  s.xf(0).SetBasePosition({4, 0, 0});
  SceneTables tables(&s.table);
  EXPECT_EQ(tables.TouchCurrentNode(), 1000u);
  EXPECT_EQ(s.table.viewState().currentNode(), 0);
  EXPECT_EQ(s.xf(0).state(), kMotionIdle);
  EXPECT_EQ(s.xf(0).referenceTime(), 1000u);
  EXPECT_EQ(lastInputTime, 1000.0);

  CDskTbl empty;  // no nodes: nothing to touch or move
  empty.Create(16, 16);
  SceneTables none(&empty);
  EXPECT_EQ(none.TouchCurrentNode(), 0u);
  none.MoveCurrent({1, 1, 1}, {}, {1, 1, 1}, 1, 0);
  EXPECT_EQ(empty.viewState().currentNode(), kNone);
}

// A turn just given plays out over the time to the next input: stopped at once, the
// node stays where the frames have got to (the old rotation), or at the turn's end.
TEST_F(ClockTest, TouchCurrentNodeStopsWhereTheFramesAreOrAtTheMotionsEnd) {
  for (bool atEnd : {false, true}) {
    SceneFixture s(2);
    SceneTables tables(&s.table);
    tables.MoveCurrent({}, {0, 0, 0}, {1, 1, 1}, 1, 0);
    fakeNow += 40;
    tables.MoveCurrent({}, {5, 0, 0}, {1, 1, 1}, 1, 0);
    fakeNow += 10;  // a quarter of the 40 ms the turn is spread over
    tables.TouchCurrentNode(atEnd);
    EXPECT_EQ(s.xf(0).state(), kMotionIdle) << atEnd;
    EXPECT_NEAR(s.xf(0).baseRotation().x, atEnd ? 5.0f : 5.0f * 0.25f, 1e-4f) << atEnd;
    EXPECT_NEAR(s.xf(0).rotation().x, s.xf(0).baseRotation().x, 1e-4f) << atEnd;
  }
}

class CameraTest : public ::testing::Test {
 protected:
  SceneFixture s{3};
  void SetUp() override {
    s.define<camera>(kSlotCameras, 1, kDskCamera);
    s.cameraAt(0).Reset();
    s.cameraAt(0).SetNode(1);
    s.cameraAt(0).SetTargetNode(2);
    s.link(1, 0);
    s.link(2, 0);
    s.xf(0).SetLocal(translationKey(10));
    s.xf(1).SetLocal(translationKey(0));
    matrix below = matrix::Identity();
    below.SetTranslation({0, -5, 0});
    s.xf(2).SetLocal(below);
  }
};

TEST_F(CameraTest, LookAtItsTargetInsideItsParent) {
  matrix c;
  SceneTables(&s.table).CameraMatrix(c, s.cameraAt(0));
  EXPECT_NEAR(c.GetColumn(1).y, -1.0f, 1e-6);  // looks along -y
  EXPECT_EQ(c.GetColumn(3), CVector(10, 0, 0));
  EXPECT_EQ(s.cameraAt(0).position(), CVector(10, 0, 0));
  EXPECT_EQ(s.cameraAt(0).target(), CVector(10, 1, 0));
}

TEST_F(CameraTest, OwnNodeWhenTargetIsItselfAndMovedOffsets) {
  s.cameraAt(0).SetTargetNode(1);
  matrix turned = matrix::Identity();
  turned.SetRotation(0, 0, 90);
  s.xf(1).SetLocal(turned);
  s.xf(1).SetFlags(kTransformMoved);
  s.xf(1).SetExtra(translationKey(2));
  matrix c;
  SceneTables(&s.table).CameraMatrix(c, s.cameraAt(0));
  // C = parent local x own local x own extra: the offset turned by the node; the camera's
  // position is C's. The node is also the target, whose offset then follows once more.
  EXPECT_NEAR(s.cameraAt(0).position().x, 10.0f, 1e-5);
  EXPECT_NEAR(s.cameraAt(0).position().y, 2.0f, 1e-5);
  EXPECT_NEAR(c.m[0][3], 10.0f, 1e-5);
  EXPECT_NEAR(c.m[1][3], 4.0f, 1e-5);
  EXPECT_NEAR(c.m[1][0], 1.0f, 1e-6);
  // Without the moved flag neither offset applies.
  s.xf(1).SetFlags(0);
  SceneTables(&s.table).CameraMatrix(c, s.cameraAt(0));
  EXPECT_NEAR(c.m[1][3], 0.0f, 1e-5);
}

TEST_F(CameraTest, LoopingParentsAndBadNodesEnd) {
  s.nodeAt(0).SetParent(1);  // 1 -> 0 -> 1 ...
  matrix c;
  SceneTables(&s.table).CameraMatrix(c, s.cameraAt(0));
  EXPECT_TRUE(std::isfinite(c.m[0][3]));
  s.cameraAt(0).SetNode(500);
  SceneTables(&s.table).CameraMatrix(c, s.cameraAt(0));
  expectNear(c, matrix::Identity(), 0, "missing node");
}

}  // namespace
