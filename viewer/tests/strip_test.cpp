// The height-field strip generator: vertices and texture coordinates of each row, bands
// of at most 512 columns, and strips it cannot draw.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/dskmemory.h"
#include "scenerecords.h"
#include "viewer/strip.h"

namespace {

// Builds small height fields in memory, runs GenerateStrip on them and checks the vertices it
// hands out. The fixture installs record as the strip callback, which reads the vertices as
// Vertex, so the field order here must match what the generator writes. Each delivered strip is
// copied into the shared strips list, which SetUp empties, and the tests then compare its entries
// with values worked out from make's height formula.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

std::vector<std::vector<Vertex>> strips;

int record(const TERRAIN_Strip* s) {
  const auto* v = static_cast<const Vertex*>(s->vertices);
  strips.emplace_back(v, v + s->count);
  return 1;
}

class StripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strips.clear();
    SetStripCallbacks(&record, nullptr, nullptr);
  }
  void TearDown() override {
    SetStripCallbacks(nullptr, nullptr, nullptr);
    dskFree(heights);
  }
  // A strip whose height at (row, column) is row * 100 + column, held in a block of
  // `values` samples.
  strip make(uint32_t columns, uint32_t rows, uint64_t values) {
    heights = dskAlloc(values * 2);
    auto* h = reinterpret_cast<int16_t*>(dskLock(heights));
    // Testing columns keeps the 0 by 0 case from dividing by zero.
    for (uint64_t i = 0; i < values && columns; ++i) h[i] = static_cast<int16_t>((i / columns) * 100 + i % columns);
    strip s;
    std::memset(&s, 0, sizeof s);
    s.SetHeightBlock(heights);
    s.SetColumns(columns), s.SetRows(rows);
    // Extents span the gaps between samples, so columns stand 2 apart and rows 3 apart.
    s.SetExtentX(2.0f * static_cast<float>(columns - 1)), s.SetExtentY(3.0f * static_cast<float>(rows - 1));
    s.SetHeightScale(0.5f);
    return s;
  }
  uint32_t heights = 0;
};

TEST_F(StripTest, ThreeColumnsTwoRows) {
  const strip s = make(3, 2, 6);
  EXPECT_EQ(GenerateStrip(s), 6);
  ASSERT_EQ(strips.size(), 1u);
  const std::vector<Vertex>& v = strips[0];
  ASSERT_EQ(v.size(), 6u);
  const float us[] = {0.0009765625f, 0.5f, 0.9990234375f};
  for (int i = 0; i < 3; ++i) {
    // Each column gives two vertices, upper row first, so column i sits at 2i and 2i + 1.
    const Vertex& up = v[2 * i];
    const Vertex& low = v[2 * i + 1];
    EXPECT_FLOAT_EQ(up.u, us[i]);
    EXPECT_FLOAT_EQ(low.u, us[i]);
    EXPECT_FLOAT_EQ(up.v, -0.0009765625f);
    EXPECT_FLOAT_EQ(low.v, -0.9990234375f);
    EXPECT_FLOAT_EQ(up.x, 2.0f * i);
    EXPECT_FLOAT_EQ(up.y, 0.0f);
    EXPECT_FLOAT_EQ(low.y, 3.0f);
    EXPECT_FLOAT_EQ(up.z, 0.5f * i);
    // Column 2 of row 1 has height 102, which the 0.5 scale makes 51.
    EXPECT_FLOAT_EQ(low.z, 0.5f * (100 + i));
    EXPECT_FLOAT_EQ(up.nz, 1.0f);
  }
}

TEST_F(StripTest, WideStripsGoInBandsSharingTheirEdgeColumn) {
  const uint32_t columns = 600, rows = 3;
  const strip s = make(columns, rows, uint64_t(columns) * rows);
  // This is twice the 600 columns, though the four strips together hold 2 * (1024 + 178) = 2404
  // vertices.
  EXPECT_EQ(GenerateStrip(s), 1200);
  ASSERT_EQ(strips.size(), 4u);  // two rows of two bands
  EXPECT_EQ(strips[0].size(), 2u * 512);
  // The second band starts again at column 511 and runs to 599, which is 89 columns.
  EXPECT_EQ(strips[1].size(), 2u * (600 - 511));
  EXPECT_FLOAT_EQ(strips[0].back().x, strips[1].front().x);  // the shared column
  EXPECT_FLOAT_EQ(strips[1].back().x, 2.0f * 599);
  EXPECT_FLOAT_EQ(strips[3].back().z, 0.5f * (200 + 599));
}

TEST_F(StripTest, StripsThatCannotBeDrawnDrawNothing) {
  struct Case {
    uint32_t columns, rows;
    uint64_t values;
  } cases[] = {{1, 5, 5}, {5, 1, 5}, {0, 0, 1}, {4, 4, 15}};  // the last: a short heights block
  for (const Case& c : cases) {
    strips.clear();
    const strip s = make(c.columns, c.rows, c.values);
    GenerateStrip(s);
    EXPECT_TRUE(strips.empty()) << c.columns << "x" << c.rows;
    dskFree(heights);
    // Cleared so that TearDown does not free the last block again.
    heights = 0;
  }
}

}  // namespace
