// Shading ramps and safe texture names.
#include <gtest/gtest.h>

#include "scene/dsktbl.h"
#include "scene/materialtextures.h"

namespace {

TEST(ShadingRamp, EntriesFromAmbientDiffuseAndSpecular) {
  CDskTbl table;
  table.Create(64, 64);
  table.SetSlotIndex(kSlotMaterials, table.Add(1, sizeof(CMtl), kDskMaterial));
  table.SetSlotIndex(kSlotEnvironment, table.Add(1, sizeof(environment), kDskEnvironment));
  table.SlotRecords<environment>(kSlotEnvironment)->SetAmbient({128, 255, 0});
  CMtl& m = table.SlotRecords<CMtl>(kSlotMaterials)[0];
  m.Reset();
  m.SetAmbient({200, 100, 50});
  m.SetDiffuse({255, 128, 0});
  m.SetSpecular({255, 255, 10});
  ASSERT_EQ(MakeShadingRamp(table, 0), 1);
  EXPECT_EQ(m.width(), 1);
  EXPECT_EQ(m.height(), 256);
  EXPECT_EQ(m.bitsPerPixel(), 8);
  EXPECT_EQ(table.Descriptor(m.pixels())->type(), kDskTable256);
  EXPECT_EQ(table.Descriptor(m.palette())->type(), kDskPalette);
  const uint8_t* indices = table.Block(m.pixels());
  for (int t = 0; t < 256; ++t) ASSERT_EQ(indices[t], t);
  // Computed independently (python): A = (100, 100, 0).
  const struct {
    int t;
    uint8_t rgb[3];
  } expected[] = {{0, {90, 90, 0}},      {1, {90, 90, 0}},      {100, {153, 104, 0}},
                  {200, {225, 127, 0}},  {240, {255, 231, 4}},  {255, {255, 255, 10}}};
  const uint8_t* palette = table.Block(m.palette());
  for (const auto& e : expected)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(palette[3 * e.t + c], e.rgb[c]) << e.t << " " << c;
  EXPECT_EQ(MakeShadingRamp(table, 1), 0);
}

TEST(SafeTextureName, OneComponentWithoutTraversal) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"wood", "wood"}, {"../../etc/passwd", "_.__._etc_passwd"}, {"a\\b", "a_b"}, {"..", "_."},
               {"x\ny", "x_y"}, {"", "_"}, {"Sky 1", "Sky 1"}};
  for (const auto& c : cases) EXPECT_EQ(safeTextureName(c.in), c.out) << c.in;
}
}  // namespace
