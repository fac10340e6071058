// ComputeNormals on a unit cube: smoothing groups, flat faces, and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "scene/dsktbl.h"
#include "scene/normals.h"

namespace {

// A unit cube: 8 corners, 6 sides of 2 triangles each, wound outwards.
class CubeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.Create(64, 64);
    table.SetSlotIndex(kSlotObjects, table.Add(1, sizeof(object), kDskObject));
    mesh().Reset();
    const uint16_t vertices = table.Add(8, sizeof(CVector), kDskVertices);
    auto* v = table.Records<CVector>(vertices);
    for (int i = 0; i < 8; ++i) v[i] = CVector(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1));
    const uint16_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    const uint16_t faces = table.Add(12, sizeof(face), kDskFaces);
    auto* f = table.Records<face>(faces);
    for (int s = 0; s < 6; ++s) {
      const uint16_t tri[2][3] = {{sides[s][0], sides[s][1], sides[s][2]}, {sides[s][0], sides[s][2], sides[s][3]}};
      for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c) f[2 * s + k].SetVertex(c, tri[k][c]);
    }
    mesh().SetVertices(vertices);
    mesh().SetVertexCount(8);
    mesh().SetFaces(faces);
    mesh().SetFaceCount(12);
  }
  object& mesh() { return table.SlotRecords<object>(kSlotObjects)[0]; }
  face* faces() { return table.Records<face>(mesh().faces()); }
  void group(int side, uint32_t mask) {
    faces()[2 * side].SetSmoothing(mask);
    faces()[2 * side + 1].SetSmoothing(mask);
  }
  CDskTbl table;
};

// Expected outward normal of each side.
const CVector kSideNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

TEST_F(CubeTest, FaceNormalsAreUnitOutwardWithDistance) {
  ASSERT_EQ(ComputeNormals(table, 0), 1);
  EXPECT_EQ(mesh().faceNormalCount(), 12);
  const auto* normals = table.Records<FaceNormal>(mesh().faceNormals());
  ASSERT_NE(normals, nullptr);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(normals[i].normal(), kSideNormals[i / 2]) << i;
    EXPECT_EQ(normals[i].marker(), kNone);
    EXPECT_EQ(faces()[i].faceNormal(), i);
    const CVector c = table.Records<CVector>(mesh().vertices())[faces()[i].vertex(2)];
    EXPECT_EQ(normals[i].distance(), kSideNormals[i / 2].Dot(c));
  }
}

TEST_F(CubeTest, SixGroupsGiveThreeNormalsPerCorner) {
  for (int s = 0; s < 6; ++s) group(s, 1u << s | 0x80000000u);  // lowest bit decides the group
  ASSERT_EQ(ComputeNormals(table, 0), 1);
  EXPECT_EQ(mesh().vertexNormalCount(), 24);
  const auto* normals = table.Records<CVector>(mesh().vertexNormals());
  std::set<std::pair<uint16_t, uint16_t>> cornerNormals;  // (vertex, normal index)
  for (int i = 0; i < 12; ++i)
    for (int c = 0; c < 3; ++c) {
      const uint16_t n = faces()[i].normal(c);
      ASSERT_LT(n, 24);
      EXPECT_EQ(normals[n], kSideNormals[i / 2]);
      cornerNormals.insert({faces()[i].vertex(c), n});
    }
  EXPECT_EQ(cornerNormals.size(), 24u);  // each corner: one normal per adjacent side
}

TEST_F(CubeTest, OneGroupSmoothsEveryCorner) {
  for (int s = 0; s < 6; ++s) group(s, 4);
  ASSERT_EQ(ComputeNormals(table, 0), 1);
  EXPECT_EQ(mesh().vertexNormalCount(), 8);
  const auto* normals = table.Records<CVector>(mesh().vertexNormals());
  const CVector* v = table.Records<CVector>(mesh().vertices());
  for (int i = 0; i < 12; ++i)
    for (int c = 0; c < 3; ++c) {
      const CVector n = normals[faces()[i].normal(c)];
      const CVector p = v[faces()[i].vertex(c)];
      // The corner's normal points away from the centre along the diagonal (both of a
      // corner's triangles on one side count, so the sum is weighted but stays diagonal
      // in sign and unit in length).
      EXPECT_NEAR(n.Length(), 1.0f, 1e-6f);
      EXPECT_GT(n.x * (p.x - 0.5f), 0);
      EXPECT_GT(n.y * (p.y - 0.5f), 0);
      EXPECT_GT(n.z * (p.z - 0.5f), 0);
    }
}

TEST_F(CubeTest, WithoutGroupsEachFaceIsFlat) {
  ASSERT_EQ(ComputeNormals(table, 0), 1);
  EXPECT_EQ(mesh().vertexNormalCount(), 36);  // counted per vertex and face
  const auto* normals = table.Records<CVector>(mesh().vertexNormals());
  std::set<uint16_t> used;
  for (int i = 0; i < 12; ++i) {
    const uint16_t n = faces()[i].normal(0);
    EXPECT_EQ(faces()[i].normal(1), n);
    EXPECT_EQ(faces()[i].normal(2), n);
    EXPECT_EQ(normals[n], kSideNormals[i / 2]);
    used.insert(n);
  }
  EXPECT_EQ(used.size(), 12u);
  for (uint16_t i = 0; i < 36; ++i) {
    // Entries counted but not used stay zero, not NaN.
    if (!used.count(i)) {
      EXPECT_EQ(normals[i], CVector(0, 0, 0));
    }
  }
}

TEST_F(CubeTest, DegenerateFacesKeepZeroNormals) {
  auto* v = table.Records<CVector>(mesh().vertices());
  for (int i = 0; i < 8; ++i) v[i] = CVector(1, 1, 1);
  ASSERT_EQ(ComputeNormals(table, 0), 1);
  const auto* normals = table.Records<CVector>(mesh().vertexNormals());
  for (int i = 0; i < mesh().vertexNormalCount(); ++i) {
    EXPECT_FALSE(std::isnan(normals[i].x));
    EXPECT_EQ(normals[i], CVector(0, 0, 0));
  }
}

TEST_F(CubeTest, BadVertexIndexOrMissingGeometryFails) {
  faces()[5].SetVertex(1, 8);
  EXPECT_EQ(ComputeNormals(table, 0), 0);
  faces()[5].SetVertex(1, 0);
  mesh().SetFaceCount(13);  // more faces than the array holds
  EXPECT_EQ(ComputeNormals(table, 0), 0);
  mesh().SetFaceCount(0);
  EXPECT_EQ(ComputeNormals(table, 0), 0);
  EXPECT_EQ(ComputeNormals(table, 1), 0);
}
}  // namespace
