// The per-frame node evaluation: world matrices against numpy, name commands, shadows,
// the view-record test, clip extents, overlay bands, and links that loop or run deep.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/sceneglobals.h"
#include "scenefixture.h"

namespace {
#include "evaluate_expected.inc"

// Evaluates from node 0 under P with a visible list of room entries; the count listed.
int evaluate(SceneFixture& s, const matrix& p, CVector k = {1, 1, 1}, int room = -1) {
  SceneTables tables(&s.table);
  visibleNodes.Free();
  visibleNodes.Alloc(static_cast<uint16_t>(room < 0 ? tables.nodeCount : room));
  uint16_t count = 0;
  tables.EvaluateNode(0, p, &count, k);
  return count;
}

bool listed(int count, int n) {
  for (int i = 0; i < count; ++i)
    if (visibleNodes.values[i] == n) return true;
  return false;
}

matrix at(float x, float y, float z) {
  matrix m = matrix::Identity();
  m.SetTranslation({x, y, z});
  return m;
}

TEST(EvaluateNode, FixtureTreeMatchesNumpy) {
  const int n = static_cast<int>(std::size(kFixtureNodes));
  SceneFixture s(n);
  for (int i = 0; i < n; ++i) {
    const FixtureNode& f = kFixtureNodes[i];
    s.nodeAt(i).SetName(f.name);
    s.nodeAt(i).SetType(static_cast<uint8_t>(f.type));
    s.nodeAt(i).SetTypeIndex(f.type == kNodeObject ? 0 : kNone);
    s.nodeAt(i).SetFlags(f.flags);
    s.nodeAt(i).SetPivot({f.pivot[0], f.pivot[1], f.pivot[2]});
    s.nodeAt(i).SetSphereCentre({f.centre[0], f.centre[1], f.centre[2]});
    s.nodeAt(i).SetSphereRadius(f.radius);
    if (f.parent >= 0) s.link(i, f.parent);
    s.xf(i).SetLocal(fromFloats(f.local));
    if (f.moved) {
      s.xf(i).SetFlags(kTransformMoved);
      s.xf(i).SetExtra(fromFloats(f.extra));
    }
  }
  const int count = evaluate(s, fromFloats(kFixtureParent), {kFixtureK[0], kFixtureK[1], kFixtureK[2]});
  for (int i = 0; i < n; ++i) expectNear(s.xf(i).world(), fromFloats(kExpectedWorld[i]), 2e-4f, kFixtureNodes[i].name);
  ASSERT_EQ(count, static_cast<int>(std::size(kExpectedListed)));
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(visibleNodes.values[i], kExpectedListed[i]) << i;
    EXPECT_NEAR(s.nodeAt(kExpectedListed[i]).depthKey(), kExpectedKeys[i], 2e-2f) << kExpectedListed[i];
  }
  EXPECT_NEAR(defaultFarClip, kExpectedFar, 1e-3f);
  EXPECT_NEAR(defaultNearClip, kExpectedNear, 1e-3f);
}

struct DetailCase {
  const char* name;
  float parentRadius;  // the parent sits 200 units in front: ratio = radius
  float ownRadius;     // the node itself sits 200 units in front as well
  bool drawn;
};

TEST(EvaluateNode, LevelOfDetailNames) {
  const DetailCase cases[] = {
      {"2_5tree", 10, 1, true},  {"2_5tree", 40, 1, false}, {"2_5tree", 3, 1, false},
      {"_tree", 1, 100000, true}, {"_tree", 1, 2000000, false}, {"0_3x", 7, 1, true},
      {"0_3x", 9, 1, false},     {"0_3x", 0, 1, true},
  };
  for (const DetailCase& c : cases) {
    SceneFixture s(2);
    s.link(1, 0);
    s.nodeAt(0).SetSphereRadius(c.parentRadius);
    s.mesh(1, c.name);
    s.nodeAt(1).SetSphereRadius(c.ownRadius);
    s.nodeAt(1).SetDepthKey(123);
    s.xf(0).SetLocal(at(0, 200, 0));
    const int count = evaluate(s, matrix::Identity());
    EXPECT_EQ(listed(count, 1), c.drawn) << c.name << " " << c.parentRadius << " " << c.ownRadius;
    if (!c.drawn) EXPECT_EQ(s.nodeAt(1).depthKey(), 0.0f) << c.name;
  }
}

TEST(EvaluateNode, LevelOfDetailMeasuresTheMatrixTheCommandsBeforeItLeft) {
  // A node turned half round, 200 in front, its sphere 100 off its centre: turned, the
  // sphere sits 100 away (ratio 2); with the turn removed by "#" or ":" it sits 300
  // away (ratio 0.67). "_0" draws ratios up to 1.
  const struct {
    const char* name;
    bool drawn;
  } cases[] = {{"_0box", false}, {"#_0box", true}, {":_0box", true}, {"*_0box", false}};
  for (const auto& c : cases) {
    SceneFixture s(1);
    s.mesh(0, c.name);
    s.nodeAt(0).SetSphereRadius(1);
    s.nodeAt(0).SetSphereCentre({0, 100, 0});
    matrix local = matrix::Identity();
    local.SetRotation(0, 0, 180);
    local.SetTranslation({0, 200, 0});
    s.xf(0).SetLocal(local);
    EXPECT_EQ(evaluate(s, matrix::Identity()) == 1, c.drawn) << c.name;
  }
}

TEST(EvaluateNode, LevelOfDetailAtTheViewerIsFinite) {
  SceneFixture s(1);
  s.mesh(0, "_9x");
  s.nodeAt(0).SetSphereRadius(1);
  EXPECT_EQ(evaluate(s, matrix::Identity()), 0);  // unbounded apparent size: beyond every band
  s.nodeAt(0).SetSphereRadius(0);
  EXPECT_EQ(evaluate(s, matrix::Identity()), 1);
}

TEST(EvaluateNode, BillboardFacesTheViewerAndKeepsItsScale) {
  for (float angle : {0.0f, 60.0f, 135.0f, 250.0f}) {
    SceneFixture s(1);
    s.mesh(0, "!sign");
    const float a = angle * 0.017453292f;
    matrix local = matrix::Identity();
    local.SetRotation(0, 0, 30);
    local.Scale(2, 2, 2);
    local.SetTranslation({10 * std::cos(a), 10 * std::sin(a), 3});
    s.xf(0).SetLocal(local);
    evaluate(s, matrix::Identity());
    const matrix w = s.xf(0).world();
    const CVector t = w.GetColumn(3), y = w.GetColumn(1), z = w.GetColumn(2);
    const CVector s3 = w.GetScale();
    EXPECT_NEAR(s3.x, 2, 1e-4);
    EXPECT_NEAR(s3.y, 2, 1e-4);
    EXPECT_NEAR(y.Dot(t.Cross(z)), 0, 1e-3) << angle;  // y lies in the plane of z and the view ray
    EXPECT_GT(y.Dot(t), 0) << angle;                            // and points away from the viewer
    EXPECT_NEAR(y.Dot(z), 0, 1e-4) << angle;
  }
  SceneFixture edge(1);  // the viewer on the node's own axis: left as it is
  edge.mesh(0, "!sign");
  edge.xf(0).SetLocal(at(0, 0, 5));
  evaluate(edge, matrix::Identity());
  expectNear(edge.xf(0).world(), at(0, 0, 5), 0, "on axis");
}

TEST(EvaluateNode, AxisAlignedSpriteAndFacingNames) {
  SceneFixture s(6);
  for (int i = 1; i < 6; ++i) s.link(i, 0);
  matrix turned = matrix::Identity();
  turned.SetRotation(10, 20, 30);
  turned.Scale(1, 2, 3);
  turned.SetTranslation({1, 5, 2});
  s.mesh(1, "#box");
  s.xf(1).SetLocal(turned);
  s.mesh(2, ":star");
  s.nodeAt(2).SetSphereRadius(1);
  s.xf(2).SetLocal(at(0, 8, 0));
  s.mesh(3, ":near");
  s.nodeAt(3).SetSphereRadius(1);
  s.xf(3).SetLocal(at(0, 2, 0));
  s.mesh(4, "-door");
  s.xf(4).SetLocal(at(0, 5, 0));  // the viewer at -y of the node: inside its rear cone
  s.mesh(5, "+door");
  s.xf(5).SetLocal(at(0, 5, 0));
  int count = evaluate(s, matrix::Identity());
  const matrix box = s.xf(1).world();
  EXPECT_NEAR(box.m[0][0], 1, 1e-5);
  EXPECT_NEAR(box.m[1][1], 2, 1e-5);
  EXPECT_NEAR(box.m[2][2], 3, 1e-5);
  EXPECT_EQ(box.m[0][1], 0);
  EXPECT_EQ(box.GetColumn(3), CVector(1, 5, 2));
  EXPECT_NEAR(s.xf(2).world().m[0][0], std::sqrt(2.0f), 1e-5);
  EXPECT_EQ(s.xf(2).world().m[1][1], 1.0f);
  EXPECT_EQ(s.xf(3).world().m[0][0], 1.0f);
  EXPECT_TRUE(listed(count, 4));
  EXPECT_FALSE(listed(count, 5));
  s.xf(4).SetLocal(at(5, 1, 0));  // outside the 45-degree cone
  s.xf(5).SetLocal(at(5, 1, 0));
  count = evaluate(s, matrix::Identity());
  EXPECT_FALSE(listed(count, 4));
  EXPECT_TRUE(listed(count, 5));
  s.nodeAt(2).SetSphereRadius(0);  // no radius: drawn at its own size
  evaluate(s, matrix::Identity());
  EXPECT_EQ(s.xf(2).world().m[0][0], 1.0f);
}

TEST(EvaluateNode, LockedOffsetsAndInheritanceFilters) {
  SceneFixture s(5);
  for (int i = 1; i < 4; ++i) s.link(i, 0);
  s.link(4, 3);
  matrix offset = matrix::Identity();
  offset.SetRotation(0, 0, 90);
  offset.Scale(2, 2, 2);
  offset.SetTranslation({5, 6, 7});
  for (int i = 1; i <= 3; ++i) {
    s.mesh(i, "m" + std::to_string(i));
    s.xf(i).SetFlags(kTransformMoved);
    s.xf(i).SetExtra(offset);
  }
  s.nodeAt(1).SetFlags(0x70000);   // turns and scales, never moves
  s.nodeAt(2).SetFlags(0x1F80000); // moves, never turns or scales
  s.nodeAt(3).SetFlags(0x1FF0000 & ~0x10000);  // everything but x position: only x moves
  s.mesh(4, "child");
  s.nodeAt(4).SetFlags(0xFC);      // follows its parent's translation only
  s.xf(3).SetLocal(offset);
  evaluate(s, matrix::Identity());
  EXPECT_EQ(s.xf(1).world().GetColumn(3), CVector(0, 0, 0));
  EXPECT_NEAR(s.xf(1).world().m[1][0], 2, 1e-5);
  expectNear(s.xf(2).world(), at(5, 6, 7), 0, "rotation and scale locked");
  // All but the x position locked: the offset is a move along x, in the node's own frame.
  matrix expected3 = offset;
  expected3.SetTranslation(offset.TransformPoint({5, 0, 0}));
  expectNear(s.xf(3).world(), expected3, 1e-5f, "x position only");
  const matrix child = s.xf(4).world();
  // The child inherits the parent's own matrix with its full offset, translation only.
  matrix own = offset;
  own.MultiplyBy(offset);
  const CVector t = own.GetColumn(3);
  expectNear(child, at(t.x, t.y, t.z), 1e-4f, "translation only");
}

class ShadowTest : public ::testing::Test {
 protected:
  // 0 root, 1 flat dummy, 2 its child mesh (1 above the plane), 3 the light, 4 its target.
  SceneFixture s{5};
  void SetUp() override {
    s.link(1, 0);
    s.link(2, 1);
    s.link(3, 0);
    s.link(4, 0);
    s.nodeAt(1).SetType(kNodeDummy);
    s.nodeAt(1).SetName("plane");
    s.mesh(2, "pole");
    matrix flat = matrix::Identity();
    flat.Scale(1, 1, 0.0005f);
    s.xf(1).SetLocal(flat);
    s.xf(2).SetLocal(at(0, 0, 1));
    s.nodeAt(3).SetType(kNodeLight);
    s.define<light>(kSlotLights, 1, kDskLight);
    s.lightAt(0).Reset();
    s.lightAt(0).SetFlags(kLightShadowOnDummies);
    s.lightAt(0).SetNode(3);
    s.lightAt(0).SetTargetNode(4);
  }
  int withLightAt(float z) {
    s.xf(3).SetLocal(at(2, 0, z));
    evaluate(s, matrix::Identity());  // the light's world matrix is set on this pass
    return evaluate(s, matrix::Identity());
  }
};

TEST_F(ShadowTest, FlattenedAlongTheLightAndDroppedWhenBelow) {
  EXPECT_TRUE(listed(withLightAt(10), 2));
  EXPECT_NEAR(s.xf(1).world().m[0][2], -2.0f / 9.0f, 1e-5);
  EXPECT_NEAR(s.xf(2).world().m[2][3], 0.0005f, 1e-6);  // flattened onto the plane
  EXPECT_NEAR(s.xf(2).world().m[0][3], -2.0f / 9.0f, 1e-6);  // shifted away from the light
  EXPECT_FALSE(listed(withLightAt(-10), 2));
  EXPECT_FALSE(listed(withLightAt(1), 2));  // light in the child's plane: no projection
  matrix zero = matrix::Identity();
  zero.Scale(1, 1, 0);  // exactly flat
  s.xf(1).SetLocal(zero);
  EXPECT_TRUE(listed(withLightAt(10), 2));
  EXPECT_TRUE(std::isfinite(s.xf(2).world().m[0][3]));
  EXPECT_NEAR(s.xf(2).world().m[2][3], 0.0f, 1e-6);
}

TEST(EvaluateNode, ViewRecordTestAndClipExtents) {
  SceneFixture s(4);
  for (int i = 1; i < 4; ++i) s.link(i, 0);
  for (int i = 1; i < 4; ++i) {
    s.mesh(i, "m" + std::to_string(i));
    s.nodeAt(i).SetSphereRadius(1);
  }
  s.xf(1).SetLocal(at(0, 10, 0));
  s.xf(2).SetLocal(at(0, 20, 0));
  s.xf(3).SetLocal(at(30, 5, 0));  // far outside |x| <= y
  s.nodeAt(3).SetFlags(kNodeViewRecordTest);
  s.nodeAt(3).SetDepthKey(9);
  // No view record: the test applies (mode -1) and depth keys are squared distances.
  int count = evaluate(s, matrix::Identity(), {1, 2, 1});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(s.nodeAt(3).depthKey(), 0.0f);
  EXPECT_FLOAT_EQ(s.nodeAt(1).depthKey(), 400.0f);
  EXPECT_FLOAT_EQ(defaultFarClip, 42.0f);   // (20 + 1) x 2
  EXPECT_FLOAT_EQ(defaultNearClip, 18.0f);  // (10 - 1) x 2
  ViewRecord* records = s.define<ViewRecord>(kSlotViewRecords, 1, kDskViewRecord);
  records[0].SetMode(0);
  count = evaluate(s, matrix::Identity(), {1, 2, 1});
  EXPECT_EQ(count, 3);
  EXPECT_FLOAT_EQ(s.nodeAt(1).depthKey(), 10.0f);  // view depth
  s.xf(1).SetLocal(at(0, -10, 0));                 // behind the viewer: no extent
  s.nodeAt(1).SetFlags(0);
  evaluate(s, matrix::Identity(), {1, 2, 1});
  EXPECT_FLOAT_EQ(defaultNearClip, 8.0f);
  EXPECT_FLOAT_EQ(defaultFarClip, 42.0f);
}

TEST(EvaluateNode, SphereInViewPlanes) {
  const matrix id = matrix::Identity();
  EXPECT_TRUE(SceneTables::SphereInView(-1, id, {0, 10, 0}, 1));
  EXPECT_FALSE(SceneTables::SphereInView(-1, id, {30, 10, 0}, 1));
  EXPECT_TRUE(SceneTables::SphereInView(-1, id, {11, 10, 0}, 1));  // touching the plane
  EXPECT_TRUE(SceneTables::SphereInView(0, id, {30, 10, 0}, 1));
  matrix zero;  // every plane degenerate: nothing bounds the sphere
  EXPECT_TRUE(SceneTables::SphereInView(-1, zero, {30, 10, 0}, 1));
}

TEST(EvaluateNode, OverlayBands) {
  // 0 root: chain 1 "<<sky" (dummy, child 4 mesh), 2 scene mesh, 3 ">back" mesh.
  SceneFixture s(5);
  s.link(1, 0);
  s.link(2, 0);
  s.link(3, 0);
  s.link(4, 1);
  s.nodeAt(1).SetName("<<sky");
  s.mesh(4, "dome");
  s.mesh(2, "house");
  s.mesh(3, ">back");
  s.xf(4).SetLocal(at(0, 50, 0));
  s.xf(2).SetLocal(at(0, 10, 0));
  s.xf(3).SetLocal(at(0, 5, 0));
  evaluate(s, matrix::Identity());
  EXPECT_EQ(s.nodeAt(4).depthKey(), 0.0f);  // one key in the fixed front band: its start
  EXPECT_LE(s.nodeAt(4).depthKey(), 1.0f);
  EXPECT_FLOAT_EQ(s.nodeAt(2).depthKey(), 100.0f);
  EXPECT_FLOAT_EQ(s.nodeAt(3).depthKey(), 101.0f);  // behind the scene: 100 x 1.01
  // Without an overlay name on the chain's first node no pass runs.
  s.nodeAt(1).SetName("sky");
  s.nodeAt(3).SetName("house2");
  s.mesh(2, ">front");
  evaluate(s, matrix::Identity());
  EXPECT_FLOAT_EQ(s.nodeAt(2).depthKey(), 100.0f);
  EXPECT_FLOAT_EQ(s.nodeAt(4).depthKey(), 2500.0f);
}

TEST(EvaluateNode, LoopingLinksEndAndTheListKeepsItsSize) {
  SceneFixture s(4);
  for (int i = 0; i < 4; ++i) s.mesh(i, "m" + std::to_string(i));
  s.nodeAt(0).SetFirstChild(1);
  s.nodeAt(1).SetNextSibling(2);
  s.nodeAt(2).SetNextSibling(1);  // siblings loop
  s.nodeAt(2).SetFirstChild(0);   // a child loops back to the root
  s.nodeAt(1).SetFirstChild(3);
  s.nodeAt(3).SetFirstChild(3);   // its own child
  EXPECT_EQ(evaluate(s, matrix::Identity()), 4);
  EXPECT_EQ(evaluate(s, matrix::Identity(), {1, 1, 1}, 2), 2);  // no entry past the list
  int visits = 0;
  SceneTables tables(&s.table);
  tables.WalkNodes([](SceneTables&, int) { return 1; }, 0, false);
  static int* counter = &visits;
  counter = &visits;
  tables.WalkNodes([](SceneTables&, int) { ++*counter; return 1; }, 0, false);
  EXPECT_EQ(visits, 4);
}

TEST(EvaluateNode, TenThousandNestedNodes) {
  const int depth = 10000;
  SceneFixture s(depth);
  for (int i = 0; i < depth; ++i) {
    s.mesh(i, "m");
    s.nodeAt(i).SetSphereRadius(0.5f);
    s.xf(i).SetLocal(at(0, 0.001f, 0));
    if (i) s.link(i, i - 1);
  }
  EXPECT_EQ(evaluate(s, at(0, 1, 0)), depth);
  EXPECT_NEAR(s.xf(depth - 1).world().m[1][3], 1 + depth * 0.001f, 1e-2);
  SceneTables tables(&s.table);
  tables.Animate();
  s.nodeAt(0).SetName("<<deep");
  s.nodeAt(0).SetType(kNodeDummy);
  float range[2] = {0, 0};
  tables.DepthRange(0, range);
  EXPECT_GT(range[1], range[0]);
}

}  // namespace
