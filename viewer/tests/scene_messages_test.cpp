// The "DATA" vocabulary delivered through a bus to a bound scene stream: node poses,
// camera and light records, the current camera, the ambient colour, and the results
// that only the stream itself reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene/track.h"

#include "core/config.h"
#include "core/cycleclock.h"
#include "core/hostservices.h"
#include "viewer/materialcache.h"
#include "viewer/scenemessages.h"
#include "viewer_testing.h"

namespace {

// Counts what the scene stream asks of the windows around it.
class CountingServices : public lv::HostServices {
 public:
  void redrawView() override { ++redraws; }
  void refreshCameraSelector() override { ++cameraRefreshes; }
  void refillSceneTree() override { ++treeRefills; }
  void updateTreeItem(int node) override { updatedItem = node; }
  // updatedItem starts at -1, which is no node index, so an update of node 0 would show as well.
  int redraws = 0, cameraRefreshes = 0, treeRefills = 0, updatedItem = -1;
};

// The nodes used here are 1 "Side" and 2 "A", besides "Cam" and "B". The cameras are record 0 for
// "Cam" and record 1 for "Side"; "A" is neither camera nor light.
class SceneMessagesTest : public SceneStreamTest {
 protected:
  void SetUp() override {
    SceneStreamTest::SetUp();
    lv::setHostServices(&services);
    // The tests set the clock themselves, so the times stored in a transform can be compared
    // exactly: a message delivered now is stamped 5000.
    cycleClock = 5000;
    // Node 3 ("B") becomes a light node over the one light.
    fixture.addLight(kNone);
    fixture.nodeAt(3).SetType(kNodeLight);
    // The index picks the record within the node's type, here light 0, the one added just above.
    fixture.nodeAt(3).SetTypeIndex(0);
    fixture.addEnvironment(color{10, 20, 30});
    ASSERT_EQ(bind().code, 0);
    // The scene stream is the last one, so the bus's last result is its own.
    bus->deleteStream("TRACK");
    sceneTrack = nullptr;
  }
  void TearDown() override {
    // The base class takes the scene down while the services can still be called. Afterwards the
    // global pointer is cleared, since it points into this fixture, and the scale one test changes
    // is put back for the others.
    SceneStreamTest::TearDown();
    lv::setHostServices(nullptr);
    configSettings().scaleUnit = 1.0f;
  }

  // Writes the message as the host and delivers it; the scene stream's own result.
  int send(const char* path, std::initializer_list<float> floats = {}) {
    // The number of floats matters as well as their values: vectors left off the end of a message
    // stay unchanged in the node.
    bus->writePath(path);
    for (float f : floats) bus->writeFloat(f);
    bus->handleMessage();
    return bus->lastResult();
  }
  int sendChar(const char* path, int c) {
    bus->writePath(path);
    bus->writeChar(c);
    bus->handleMessage();
    return bus->lastResult();
  }
  int sendString(const char* path, const char* text) {
    bus->writePath(path);
    bus->writeString(text);
    bus->handleMessage();
    return bus->lastResult();
  }

  // Node 2 is "A": messages to :DATA.NODE.A show up in this transform and in nodeAt(2).
  NodeTransform& a() { return fixture.xf(2); }
  light& theLight() { return *fixture.table.SlotRecords<light>(kSlotLights); }

  CountingServices services;
};

void expectVector(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(v.x, x) << what;
  EXPECT_FLOAT_EQ(v.y, y) << what;
  EXPECT_FLOAT_EQ(v.z, z) << what;
}

// POS takes position, rotation, scale; ROT takes rotation, scale; SCL takes scale, then position.
// So 4 to 9 sent to SCL give scale 4, 5, 6 and position 7, 8, 9.
TEST_F(SceneMessagesTest, PosRotSclSetTheGivenVectorsInTheirOrder) {
  struct Case {
    const char* path;
    std::vector<float> values;
    CVector position, rotation, scale;
  } cases[] = {
      {":DATA.NODE.A.POS", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}},  // only a position
      {":DATA.NODE.A.POS", {1, 2, 3, 10, 20, 30, 2, 2, 2}, {1, 2, 3}, {10, 20, 30}, {2, 2, 2}},
      {":DATA.NODE.A.ROT", {10, 20, 30, 3, 3, 3}, {0, 0, 0}, {10, 20, 30}, {3, 3, 3}},
      {":DATA.NODE.A.SCL", {4, 5, 6, 7, 8, 9}, {7, 8, 9}, {0, 0, 0}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    // Brings the pose back to zero and scale 1, so the vectors a message leaves out have known
    // values to be checked against.
    send(":DATA.RESET");
    // A leftover rate, planted to show that setting a position stops a motion under way.
    a().SetPositionRate({9, 9, 9});
    bus->writePath(c.path);
    for (float f : c.values) bus->writeFloat(f);
    bus->handleMessage();
    expectVector(a().basePosition(), c.position.x, c.position.y, c.position.z, c.path);
    expectVector(a().position(), c.position.x, c.position.y, c.position.z, c.path);
    expectVector(a().baseRotation(), c.rotation.x, c.rotation.y, c.rotation.z, c.path);
    expectVector(a().scale(), c.scale.x, c.scale.y, c.scale.z, c.path);
    // Looked at only where the case sets a position; the ROT case sends none, so nothing is
    // claimed about its rate.
    if (c.position.AbsSum() > 0) expectVector(a().positionRate(), 0, 0, 0, c.path);
    EXPECT_EQ(a().state(), kMotionSettle) << c.path;
    EXPECT_EQ(a().referenceTime(), 5000u) << c.path;
    EXPECT_EQ(a().startTime(), 5000u) << c.path;
  }
}

// The turn to 90 degrees is applied first, and the step of 2 along y is then rotated by it before
// it is added to 1, 0, 0. The scale grows by the sent amounts: 1 + 1 = 2 on x, the others stay 1.
TEST_F(SceneMessagesTest, DposMovesAlongTheNewHeading) {
  send(":DATA.NODE.A.POS", {1, 0, 0, 0, 0, 0});
  send(":DATA.NODE.A.DPOS", {0, 2, 0, 0, 0, 90, 1, 0, 0});
  matrix r;
  r.SetRotation(0, 0, 90);
  r.SetTranslation({});
  const CVector moved = CVector(1, 0, 0) + r.TransformPoint({0, 2, 0});
  expectVector(a().basePosition(), moved.x, moved.y, moved.z, "position");
  expectVector(a().baseRotation(), 0, 0, 90, "rotation");
  expectVector(a().baseScale(), 2, 1, 1, "scale");
  EXPECT_EQ(a().state(), kMotionSettle);
}

// The three values are a rate, not a place. The motion starts from the shown position 5, 5, 5
// rather than the old base, and its reference time comes from now (7000), not from cycleClock
// (5000).
TEST_F(SceneMessagesTest, PoseStartsAMotionFromWhatTheNodeShows) {
  a().SetPosition({5, 5, 5});
  now = 7000;
  send(":DATA.NODE.A.POSE", {1, 0, 0});
  expectVector(a().positionRate(), 1, 0, 0, "rate");
  expectVector(a().basePosition(), 5, 5, 5, "base");
  EXPECT_EQ(a().state(), kMotionWaiting);
  EXPECT_EQ(a().referenceTime(), 7000u);
}

TEST_F(SceneMessagesTest, VelocityGlidesOrIgnoresAnObsoleteMessage) {
  // The message arrives at 5000 and the previous start is 4990, a gap of 10 ms, so the expected
  // end of the glide lies after the last evaluation.
  a().SetLastStep(5000);  // evaluated at the time the message arrives
  a().SetStartTime(4990);
  const uint32_t before = a().referenceTime();
  send(":DATA.NODE.A.VEL", {3, 0, 0});  // the first gap makes the average
  EXPECT_EQ(a().state(), kMotionWaiting);
  EXPECT_GT(a().referenceTime(), 5000u);
  EXPECT_NE(a().referenceTime(), before);
  EXPECT_FLOAT_EQ(a().basePosition().x, 3.0f);
  EXPECT_GT(a().positionRate().x, 0.0f);
  // Evaluated well after the expected arrival of the next message: obsolete.
  a().SetState(0);
  // The node has already been evaluated at 90000, long past any end this message could give, so
  // state and base must stay as they are.
  a().SetLastStep(90000);
  send(":DATA.NODE.A.VEL", {6, 0, 0});
  EXPECT_EQ(a().state(), 0);
  EXPECT_FLOAT_EQ(a().basePosition().x, 3.0f);
}

// The glide ends when the next message is expected (now + the mean gap); a message whose
// end lies less than 1 ms after the node's evaluation is obsolete.
TEST_F(SceneMessagesTest, AVelocityNeedsAtLeastOneMillisecondToGlide) {
  for (const int lead : {1, 2, 0, -5}) {  // dt: end - evaluation time
    a().SetState(0);
    a().SetStartTime(static_cast<uint32_t>(cycleClock));  // no new gap: the mean stays
    // The mean is read and not assumed, because velocityGaps() is shared by the tests and may hold
    // earlier gaps. With a mean of 10 the end is 5010, and a lead of 1 puts the last evaluation at
    // 5009.
    const auto end = static_cast<int64_t>(std::trunc(cycleClock + velocityGaps().average()));
    a().SetLastStep(static_cast<uint32_t>(end - lead));
    // A base of 0 separates the outcomes: 4 when the message is taken, 0 when it is ignored.
    a().SetBasePosition({0, 0, 0});
    send(":DATA.NODE.A.VEL", {4, 0, 0});
    const bool glides = lead >= 1;
    EXPECT_EQ(a().state(), glides ? kMotionWaiting : 0) << lead;
    EXPECT_FLOAT_EQ(a().basePosition().x, glides ? 4.0f : 0.0f) << lead;
  }
}

TEST_F(SceneMessagesTest, HideSetsTheBitAndTellsTheTree) {
  sendChar(":DATA.NODE.A.HIDE", 1);
  EXPECT_EQ(fixture.nodeAt(2).flags() & kNodeHidden, kNodeHidden);
  EXPECT_EQ(services.updatedItem, 2);
  sendChar(":DATA.NODE.A.HIDE", 0);
  EXPECT_EQ(fixture.nodeAt(2).flags() & kNodeHidden, 0u);
}

TEST_F(SceneMessagesTest, CameraAndLightRecordsOnlyThroughNodesOfTheirType) {
  // A scale unit of 2 shows which values are lengths to be converted: the light's range 5 to 10 is
  // stored as 10 to 20, while the far clip, the angles and the multiplier are stored as sent.
  configSettings().scaleUnit = 2.0f;
  camera& cam = fixture.cameraAt(0);
  send(":DATA.NODE.Cam.FOV", {60});
  EXPECT_FLOAT_EQ(cam.fov(), 60.0f);
  // A near distance of 0 does not count as set, so the flag stays off.
  send(":DATA.NODE.Cam.CLIPNEAR", {0});
  EXPECT_EQ(cam.flags() & kCameraNearSet, 0);
  send(":DATA.NODE.Cam.CLIPFAR", {250});
  EXPECT_FLOAT_EQ(cam.farClip(), 250.0f);
  EXPECT_EQ(cam.flags() & kCameraFarSet, kCameraFarSet);
  send(":DATA.NODE.B.RANGE", {5, 10});
  EXPECT_FLOAT_EQ(theLight().rangeStart(), 10.0f);
  EXPECT_FLOAT_EQ(theLight().rangeEnd(), 20.0f);
  EXPECT_EQ(theLight().flags() & kLightRangeUsed, kLightRangeUsed);
  // A range whose start lies beyond its end switches the range off.
  send(":DATA.NODE.B.RANGE", {10, 5});
  EXPECT_EQ(theLight().flags() & kLightRangeUsed, 0);
  send(":DATA.NODE.B.ANGLE", {20, 40});
  EXPECT_FLOAT_EQ(theLight().hotspot(), 20.0f);
  EXPECT_FLOAT_EQ(theLight().falloff(), 40.0f);
  send(":DATA.NODE.B.MULT", {3});
  EXPECT_FLOAT_EQ(theLight().multiplier(), 3.0f);
  // The wrong node type: nothing changes, nothing is redrawn.
  const int redraws = services.redraws;
  send(":DATA.NODE.A.FOV", {10});
  send(":DATA.NODE.Cam.MULT", {9});
  EXPECT_FLOAT_EQ(cam.fov(), 60.0f);
  EXPECT_EQ(services.redraws, redraws);
  // A camera node whose record is gone is skipped.
  fixture.nodeAt(1).SetTypeIndex(40);
  send(":DATA.NODE.Side.FOV", {33});
  EXPECT_FLOAT_EQ(fixture.cameraAt(1).fov(), 90.0f);
}

// An unknown word below NODE is an error, but an unknown node name or an unknown branch of DATA
// gives 0. UPDATE refills the tree only with a valid engine. The casts turn the codes into the
// negative int that lastResult() returns.
TEST_F(SceneMessagesTest, ResultsOfTheNodeVocabulary) {
  struct Case {
    const char* path;
    int valid;
    int result;
    int refills;
  } cases[] = {
      {":DATA.NODE.UPDATE", 1, 0, 1},
      {":DATA.NODE.UPDATE", 0, static_cast<int>(0xf0000004), 0},
      {":DATA.NODE.SOMETHING", 1, static_cast<int>(0xf0000006), 0},
      {":DATA.NODE.Nobody.POS", 1, 0, 0},
      {":DATA.ELSEWHERE", 1, 0, 0},
  };
  for (const Case& c : cases) {
    engine.valid = c.valid;
    services.treeRefills = 0;
    EXPECT_EQ(send(c.path), c.result) << c.path;
    EXPECT_EQ(services.treeRefills, c.refills) << c.path;
  }
}

TEST_F(SceneMessagesTest, ResetClearsEveryPose) {
  // All nine values differ from the defaults, and the moved flag is added by hand, so the reset
  // has something to undo in each place checked.
  send(":DATA.NODE.A.POS", {1, 2, 3, 4, 5, 6, 7, 8, 9});
  a().SetFlags(kTransformMoved);
  send(":DATA.NODE.RESET");
  expectVector(a().position(), 0, 0, 0, "position");
  expectVector(a().scale(), 1, 1, 1, "scale");
  EXPECT_EQ(a().flags() & kTransformMoved, 0);
  EXPECT_EQ(a().state(), 0);
}

// The refresh counter stays at 1 after the unknown name: the selector is refreshed only when a
// camera is found.
TEST_F(SceneMessagesTest, CurrentCameraByName) {
  sendString(":DATA.CURRENT.CAMERA", "Side");
  EXPECT_EQ(fixture.currentCamera(), 1);
  EXPECT_EQ(services.cameraRefreshes, 1);
  sendString(":DATA.CURRENT.CAMERA", "Nobody");
  EXPECT_EQ(fixture.currentCamera(), 1);
  EXPECT_EQ(services.cameraRefreshes, 1);
}

// Despite its path the message replaces the ambient colour, in the environment record and in the
// engine. The record's fog colour keeps its 1, 2, 3.
TEST_F(SceneMessagesTest, FogColourChangesTheAmbientColour) {
  bus->writePath(":DATA.ENVIRONMENT.FOG.COLOR");
  bus->writeChar(200), bus->writeChar(100), bus->writeChar(50);
  bus->handleMessage();
  const environment& env = *fixture.table.SlotRecords<environment>(kSlotEnvironment);
  EXPECT_EQ(env.ambient(), (color{200, 100, 50}));
  EXPECT_EQ(env.fogColour(), (color{1, 2, 3}));
  EXPECT_EQ(engine.ambient, (color{200, 100, 50}));
}

// Add() returns the index of the new frame, counted from 0. Find() returns 1 or 0 for found or
// not, and a hit makes that frame the current one.
TEST(MaterialFrameCache, FindAddClear) {
  MaterialFrameCache cache;
  EXPECT_EQ(cache.Add("A"), 0);
  EXPECT_EQ(cache.Add("B"), 1);
  EXPECT_EQ(cache.Find("A"), 1);
  EXPECT_EQ(cache.currentFrame, 0);
  EXPECT_EQ(cache.Find("C"), 0);
  EXPECT_EQ(cache.Add("A"), 2);  // a path already held takes the new index
  EXPECT_EQ(cache.Find("A"), 1);
  EXPECT_EQ(cache.currentFrame, 2);
  cache.Clear();
  EXPECT_EQ(cache.currentFrame, 0);
  EXPECT_EQ(cache.Find("B"), 0);
}

}  // namespace
