// The importer's node records: types, cursors, tracks, hide keys and meshes.
#include "scene/tests/importer_fixture.h"

namespace {
matrix keyAt(CDskTbl& t, const node& n, int frame) {
  return lv::packed::load<matrix>(t.Block(n.matrixKeys()), static_cast<size_t>(frame) * kMatrixKeyBytes);
}
}  // namespace

TEST_F(ImporterTest, CamerasGoToNodesInTheOrderTheyAreTyped) {
  start();
  names(":DATA.INFO.CAMERA", {"C1", "C2"});
  names(":DATA.INFO.NODE", {"A", "B", "C"});
  for (const char* n : {":DATA.NODE.C.TYPE", ":DATA.NODE.A.TYPE", ":DATA.NODE.B.TYPE"}) to(n).writeString("CAMERA");
  to(":DATA.NODE.B.FOV").writeFloat(80.0f);  // B got no camera: nothing to set
  to(":DATA.NODE.C.FOV").writeFloat(20.0f);
  finish();
  EXPECT_EQ(record<camera>(kSlotCameras, 0).node(), 2);
  EXPECT_EQ(record<camera>(kSlotCameras, 0).fov(), 20.0f);
  EXPECT_EQ(record<camera>(kSlotCameras, 1).node(), 0);
  EXPECT_EQ(record<camera>(kSlotCameras, 1).fov(), 45.0f);
  EXPECT_EQ(nodeAt(1).type(), kNodeCamera);
  EXPECT_EQ(nodeAt(1).typeIndex(), kNone);
  EXPECT_EQ(nodeAt(2).typeIndex(), 0);
  EXPECT_EQ(nodeAt(0).typeIndex(), 1);
}

// Attributes of a node act on that node's own records only: after a lookup of
// another node nothing of the previous one stays selected.
TEST_F(ImporterTest, AttributesNeverReachAnotherNodesRecords) {
  start();
  to(":DATA.INFO.OBJECT").writeShort(1);
  names(":DATA.INFO.LIGHT", {"L"});
  names(":DATA.INFO.NODE", {"Mesh", "Dummy", "Lamp"});
  to(":DATA.NODE.Mesh.TYPE").writeString("OBJECT");
  to(":DATA.NODE.Lamp.TYPE").writeString("LIGHT");
  to(":DATA.NODE.Dummy.VERT").writeInt(1);
  for (int k = 0; k < 3; ++k) bus.writeFloat(9.0f);
  to(":DATA.NODE.Dummy.MULT").writeFloat(7.0f);
  to(":DATA.NODE.Lamp.RANGE").writeFloat(1.0f);
  bus.writeFloat(2.0f);
  finish();
  EXPECT_EQ(objectAt(0).vertexCount(), 0);
  const light& l = record<light>(kSlotLights, 0);
  EXPECT_EQ(l.multiplier(), 1.0f);
  EXPECT_EQ(l.rangeEnd(), 2.0f);
  EXPECT_TRUE(l.flags() & kLightRangeUsed);  // so the range survives a save and load
}

TEST_F(ImporterTest, TracksInterpolateAndSkipKeysOutsideOrOutOfOrder) {
  start();
  to(":DATA.INFO.TRACK").writeShort(20);
  names(":DATA.INFO.NODE", {"N"});
  to(":DATA.NODE.N.TMOV").writeShort(5);
  const struct {
    int frame;
    float x;
  } keys[] = {{0, 0}, {10, 10}, {-3, 99}, {5, 99}, {21, 99}};
  for (const auto& k : keys) {
    bus.writeShort(k.frame);
    bus.writeFloat(k.x);
    bus.writeFloat(0);
    bus.writeFloat(0);
  }
  finish();
  const node& n = nodeAt(0);
  ASSERT_EQ(scene().Count(n.matrixKeys()), 20u);
  EXPECT_FLOAT_EQ(keyAt(scene(), n, 5).m[0][3], 5.0f);
  EXPECT_FLOAT_EQ(keyAt(scene(), n, 10).m[0][3], 10.0f);
  EXPECT_FLOAT_EQ(keyAt(scene(), n, 19).m[0][3], 10.0f);
  EXPECT_FLOAT_EQ(keyAt(scene(), n, 0).m[0][0], 1.0f);
}

TEST_F(ImporterTest, HideKeysHoldTheirValueAndSkipFramesOutside) {
  start();
  to(":DATA.INFO.TRACK").writeShort(10);
  names(":DATA.INFO.NODE", {"N"});
  to(":DATA.NODE.N.THIDE").writeShort(4);
  for (auto [frame, value] : {std::pair{3, 1}, {7, 0}, {-1, 1}, {10, 1}}) {
    bus.writeShort(frame);
    bus.writeChar(value);
  }
  finish();
  const node& n = nodeAt(0);
  ASSERT_EQ(scene().Count(n.hideKeys()), 10u);
  const unsigned char* keys = scene().Block(n.hideKeys());
  const int expected[10] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  for (int f = 0; f < 10; ++f) EXPECT_EQ(keys[f], expected[f]) << f;
}

TEST_F(ImporterTest, StripFacesTurnAndLinkedFacesSwitchIndexWidthAt256) {
  start();
  to(":DATA.INFO.OBJECT").writeShort(3);
  names(":DATA.INFO.NODE", {"S", "F255", "F256"});
  for (const char* n : {":DATA.NODE.S.TYPE", ":DATA.NODE.F255.TYPE", ":DATA.NODE.F256.TYPE"}) to(n).writeString("OBJECT");
  to(":DATA.NODE.S.STRIP").writeInt(5);
  for (int v : {0, 10, 11, 12, 13, 14}) bus.writeChar(v);
  to(":DATA.NODE.F255.FLINK").writeInt(255);
  bus.writeChar(0);
  for (int i = 0; i < 255 * 3; ++i) bus.writeChar(i % 3);
  to(":DATA.NODE.F256.FLINK").writeInt(256);
  bus.writeChar(0);
  for (int i = 0; i < 256 * 3; ++i) bus.writeShort(300 + i % 3);
  finish();
  auto corners = [&](int objectIndex, int faceIndex) {
    int count = 0;
    const face* faces = descriptorRecords<face>(scene(), objectAt(objectIndex).faces(), count);
    EXPECT_LT(faceIndex, count);
    const face& f = faces[faceIndex];
    return std::vector<int>{f.vertex(0), f.vertex(1), f.vertex(2)};
  };
  EXPECT_EQ(objectAt(0).faceCount(), 3);
  EXPECT_EQ(corners(0, 0), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(corners(0, 1), (std::vector<int>{12, 11, 13}));
  EXPECT_EQ(corners(0, 2), (std::vector<int>{12, 13, 14}));
  EXPECT_EQ(objectAt(1).faceCount(), 255);
  EXPECT_EQ(corners(1, 254), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(objectAt(2).faceCount(), 256);
  EXPECT_EQ(corners(2, 255), (std::vector<int>{300, 301, 302}));
}

TEST_F(ImporterTest, SmoothingValuesAndTextureCoordinates) {
  start();
  names(":DATA.INFO.MATERIAL", {"M"});
  to(":DATA.INFO.OBJECT").writeShort(1);
  names(":DATA.INFO.NODE", {"N"});
  to(":DATA.NODE.N.TYPE").writeString("OBJECT");
  to(":DATA.NODE.N.FACE").writeInt(3);
  for (int f = 0; f < 3; ++f) {
    bus.writeChar(0);
    bus.writeChar(7);
    for (int v : {0, 1, 2}) bus.writeShort(v);
  }
  to(":DATA.NODE.N.NORMAL").writeInt(3);
  for (int c : {32, 1, 0}) bus.writeChar(c);
  to(":DATA.NODE.N.SUV").writeInt(3);
  bus.writeFloat(0.0001f);
  for (int v : {0, 10000, 10000, 0, 5000, 5000}) bus.writeShort(v);
  to(":DATA.NODE.N.VERT").writeInt(3);
  for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) bus.writeFloat(v);
  finish();
  int count = 0;
  const face* faces = descriptorRecords<face>(scene(), objectAt(0).faces(), count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(faces[0].smoothing(), 1u);
  EXPECT_EQ(faces[1].smoothing(), 0x80000000u);
  EXPECT_EQ(faces[2].smoothing(), 1u);
  EXPECT_NEAR(faces[0].uv(1), 65535.0f, 0.5f);  // corner 0, v
  EXPECT_NEAR(faces[0].uv(2), 65535.0f, 0.5f);  // corner 1, u
  EXPECT_NEAR(faces[0].uv(4), 32767.5f, 0.5f);  // corner 2, u
  // Normals are built at FINISH: one per smoothing group at each vertex.
  EXPECT_EQ(objectAt(0).faceNormalCount(), 3);
  EXPECT_EQ(objectAt(0).vertexNormalCount(), 6);
}

TEST_F(ImporterTest, SpecialNodeNamesAndEmptyObjects) {
  start();
  to(":DATA.INFO.OBJECT").writeShort(1);
  names(":DATA.INFO.NODE", {"Top", "<World>", "ALL", "Empty"});
  to(":DATA.NODE.Empty.TYPE").writeString("OBJECT");
  to(":DATA.NODE.Empty.VERT").writeInt(1);
  for (int k = 0; k < 3; ++k) bus.writeFloat(1.0f);
  finish();
  EXPECT_EQ(nodeAt(1).type(), kNodeDummy2);
  EXPECT_EQ(scene().viewState().currentNode(), 1);
  EXPECT_EQ(nodeAt(3).type(), kNodeDummy);
  EXPECT_EQ(nodeAt(3).typeIndex(), kNone);
  EXPECT_EQ(objectAt(0).vertexNormalCount(), 0);
}

// An overlay subtree (a name beginning ">>") is drawn with its own projection: the
// import marks it and its children, and nothing beside it.
TEST_F(ImporterTest, OverlaySubtreesAreMarkedAtFinish) {
  start();
  names(":DATA.INFO.NODE", {"Plain", ">>Logo", "Mark"});
  to(":DATA.NODE.Plain.PARENT").writeString("");
  bus.writeString(">>Logo");
  bus.writeString("");
  to(":DATA.NODE.>>Logo.PARENT").writeString("");
  bus.writeString("");
  bus.writeString("Mark");
  to(":DATA.NODE.Mark.PARENT").writeString(">>Logo");
  bus.writeString("");
  bus.writeString("");
  finish();
  constexpr uint32_t kOverlay = kNodeOwnProjection | kNodeRenderFlag8;
  EXPECT_EQ(nodeAt(0).flags() & kOverlay, 0u);
  EXPECT_EQ(nodeAt(1).flags() & kOverlay, kOverlay);
  EXPECT_EQ(nodeAt(2).flags() & kOverlay, kOverlay);
}

TEST_F(ImporterTest, MatrixKeysFromTheLocalMatrixOrFromTracks) {
  start();
  to(":DATA.INFO.TRACK").writeShort(3);
  names(":DATA.INFO.NODE", {"Still", "Turning"});
  to(":DATA.NODE.Still.LMAT");
  for (float v : {1.f, 0.f, 0.f, 4.f, 0.f, 1.f, 0.f, 5.f, 0.f, 0.f, 1.f, 6.f}) bus.writeFloat(v);
  to(":DATA.NODE.Turning.LMAT");
  for (float v : {3.f, 0.f, 0.f, 7.f, 0.f, 3.f, 0.f, 8.f, 0.f, 0.f, 3.f, 9.f}) bus.writeFloat(v);
  to(":DATA.NODE.Turning.TROT").writeShort(1);
  bus.writeShort(0);
  for (float v : {0.f, 0.f, 90.f}) bus.writeFloat(v);
  finish();
  ASSERT_EQ(scene().Count(nodeAt(0).matrixKeys()), 1u);
  EXPECT_EQ(keyAt(scene(), nodeAt(0), 0).m[1][3], 5.0f);
  ASSERT_EQ(scene().Count(nodeAt(1).matrixKeys()), 3u);
  const matrix key = keyAt(scene(), nodeAt(1), 2);
  EXPECT_NEAR(key.m[0][1], -3.0f, 1e-5);  // turned 90 degrees about z, scale 3 kept
  EXPECT_NEAR(key.m[1][0], 3.0f, 1e-5);
  EXPECT_EQ(key.m[2][3], 9.0f);
}

// FINISH sorts each mesh's faces by material (keeping their order within a material),
// marks meshes that use a transparent material, and names a material for faces whose
// index has none: "<Default>", inserted once before the background.
TEST_F(ImporterTest, FacesAreSortedAndEveryFaceHasAMaterial) {
  start();
  names(":DATA.INFO.MATERIAL", {"Clear", "Solid"});
  to(":DATA.INFO.OBJECT").writeShort(2);
  names(":DATA.INFO.NODE", {"Mixed", "Lost"});
  to(":DATA.MATERIAL.Clear.TRANSP").writeChar(100);
  for (const char* n : {":DATA.NODE.Mixed.TYPE", ":DATA.NODE.Lost.TYPE"}) to(n).writeString("OBJECT");
  to(":DATA.NODE.Mixed.FACE").writeInt(4);
  for (int f = 0; f < 4; ++f) {
    bus.writeChar(f % 2 ? 0 : 1);  // materials 1, 0, 1, 0
    bus.writeChar(7);
    for (int v : {f, (f + 1) % 4, (f + 2) % 4}) bus.writeShort(v);
  }
  to(":DATA.NODE.Lost.FLINK").writeInt(1);
  for (int v : {9, 0, 1, 2}) bus.writeChar(v);  // material 9 of 2
  for (const char* n : {":DATA.NODE.Mixed.VERT", ":DATA.NODE.Lost.VERT"}) {
    to(n).writeInt(4);
    for (int k = 0; k < 12; ++k) bus.writeFloat(static_cast<float>(k % 5));
  }
  finish();
  int count = 0;
  const face* mixed = descriptorRecords<face>(scene(), objectAt(0).faces(), count);
  ASSERT_EQ(count, 4);
  const int materials[4] = {mixed[0].material(), mixed[1].material(), mixed[2].material(), mixed[3].material()};
  EXPECT_EQ(std::vector<int>(materials, materials + 4), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(mixed[0].vertex(0), 1);  // the order within material 0 is kept: faces 1 then 3
  EXPECT_EQ(mixed[1].vertex(0), 3);
  EXPECT_TRUE(objectAt(0).flags() & kObjectTransparent);
  const face* lost = descriptorRecords<face>(scene(), objectAt(1).faces(), count);
  ASSERT_EQ(slotCount<CMtl>(scene(), kSlotMaterials), 4);
  EXPECT_EQ(materialAt(2).name(), "<Default>");
  EXPECT_EQ(lost[0].material(), 2);
  EXPECT_FALSE(objectAt(1).flags() & kObjectTransparent);
}

// Two faces naming the same missing material, one past the background: both get
// "<Default>", although after its insertion that index names the background.
TEST_F(ImporterTest, EveryFaceWithAMissingMaterialGetsTheDefault) {
  start();
  names(":DATA.INFO.MATERIAL", {"Only"});
  to(":DATA.INFO.OBJECT").writeShort(1);
  names(":DATA.INFO.NODE", {"N"});
  to(":DATA.NODE.N.TYPE").writeString("OBJECT");
  to(":DATA.NODE.N.FLINK").writeInt(2);
  for (int v : {2, 0, 1, 2, 0, 2, 1}) bus.writeChar(v);  // material 2 of 1 (+ background)
  to(":DATA.NODE.N.VERT").writeInt(3);
  for (int k = 0; k < 9; ++k) bus.writeFloat(static_cast<float>(k));
  finish();
  ASSERT_EQ(slotCount<CMtl>(scene(), kSlotMaterials), 3);
  EXPECT_EQ(materialAt(1).name(), "<Default>");
  EXPECT_TRUE(materialAt(2).flags() & kMtlBackground);
  int count = 0;
  const face* faces = descriptorRecords<face>(scene(), objectAt(0).faces(), count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[0].material(), 1);
  EXPECT_EQ(faces[1].material(), 1);
}

TEST_F(ImporterTest, FacesWithoutAnyMaterialsGetTheDefaultOne) {
  start();
  to(":DATA.INFO.OBJECT").writeShort(1);
  names(":DATA.INFO.NODE", {"N"});
  to(":DATA.NODE.N.TYPE").writeString("OBJECT");
  to(":DATA.NODE.N.FLINK").writeInt(1);
  for (int v : {0, 0, 1, 2}) bus.writeChar(v);
  to(":DATA.NODE.N.VERT").writeInt(3);
  for (int k = 0; k < 9; ++k) bus.writeFloat(static_cast<float>(k));
  finish();
  ASSERT_EQ(slotCount<CMtl>(scene(), kSlotMaterials), 1);
  EXPECT_EQ(materialAt(0).name(), "<Default>");
  EXPECT_EQ(materialAt(0).height(), 256);
}
