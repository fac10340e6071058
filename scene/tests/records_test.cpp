// Scene records: defaults of new records and the field accessors (little-endian, in place).
#include <gtest/gtest.h>

#include <cstring>

#include "scenerecords.h"

namespace {

// Copies a record's raw bytes into a vector and decodes them by hand at fixed offsets, so that the
// stored layout is checked without relying on the accessors under test. Values go in through
// setters or Reset(), then bytesOf() takes a snapshot, which later changes to the record do not
// reach. Getters are checked separately, for round trips and for text cut to its field width.
template <class Record>
std::vector<unsigned char> bytesOf(const Record& r) {
  std::vector<unsigned char> out(sizeof(Record));
  std::memcpy(out.data(), &r, sizeof(Record));
  return out;
}

// Puts the low byte first whatever the host's byte order: EF BE reads as 0xBEEF. The caller keeps
// at + 1 inside the record.
uint16_t u16At(const std::vector<unsigned char>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t u32At(const std::vector<unsigned char>& b, size_t at) {
  // Each byte is widened to unsigned before the shift; as a promoted int, a top byte of 0x80 or
  // more would overflow when shifted by 24.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
float f32At(const std::vector<unsigned char>& b, size_t at) {
  const uint32_t bits = u32At(b, at);
  float f;
  // Copies the bits, since reading them through a cast pointer would break the aliasing rules.
  std::memcpy(&f, &bits, 4);
  return f;
}

TEST(Records, AccessorsWriteLittleEndianAtTheirOffsets) {
  // One spare byte leaves room for the shifted start.
  unsigned char raw[sizeof(node) + 1] = {};
  node* n = reinterpret_cast<node*>(raw + 1);  // records may sit at any byte address
  n->SetFlags(0x12345678);
  n->SetParent(0xBEEF);
  n->SetPivot({1.5f, -2, 3});
  n->SetHideKeys(7);
  const auto b = bytesOf(*n);
  EXPECT_EQ(u32At(b, 42), 0x12345678u);
  // The lowest byte comes first, which pins the byte order without the helper.
  EXPECT_EQ(b[42], 0x78);
  EXPECT_EQ(u16At(b, 46), 0xBEEF);
  EXPECT_EQ(f32At(b, 94), 1.5f);
  EXPECT_EQ(f32At(b, 98), -2.0f);
  EXPECT_EQ(u16At(b, 112), 7);
  EXPECT_EQ(n->pivot(), CVector(1.5f, -2, 3));

  face f{};
  f.SetVertex(2, 9);
  f.SetUv(5, 0.25f);
  f.SetSmoothing(0x80000000u);
  const auto fb = bytesOf(f);
  // Vertex indices take two bytes each, so index 2 is at offset 4.
  EXPECT_EQ(u16At(fb, 4), 9);
  EXPECT_EQ(f32At(fb, 38), 0.25f);
  EXPECT_EQ(u32At(fb, 46), 0x80000000u);
}

TEST(Records, TextFieldsStayInsideTheirWidth) {
  node n{};
  n.SetName(std::string(60, 'x'));
  EXPECT_EQ(n.name(), std::string(40, 'x'));
  // The 41st byte stays zero as the terminator. The byte after it holds the node type, which a
  // longer copy would overwrite.
  EXPECT_EQ(bytesOf(n)[40], 0);
  CMtl m{};
  m.SetMapName("LONGNAME.jpg");
  m.SetMapExtension(".JPEG");
  EXPECT_EQ(m.mapName(), "LONGNAME");  // filled to its 8 bytes, unterminated
  EXPECT_EQ(m.mapExtension(), ".JPE");
  // A shorter name must also end the old one, or mapName() would return "skyGNAME".
  m.SetMapName("sky");
  EXPECT_EQ(m.mapName(), "sky");
  EXPECT_EQ(bytesOf(m)[66], 0);
  camera c{};
  c.SetName("CameraNumberOne");
  EXPECT_EQ(c.name(), "CameraNumb");
}

TEST(Records, NewRecordDefaults) {
  // No record here is given values before Reset(), so the defaults cannot come from a zeroed
  // initializer.
  node n;
  n.Reset();
  auto b = bytesOf(n);
  EXPECT_EQ(b[41], kNodeDummy);
  // An unset reference is kNone, not zero; offset 46 is the parent and 112 the hide keys.
  for (size_t at : {46, 48, 50, 52, 110, 112}) EXPECT_EQ(u16At(b, at), kNone) << at;
  EXPECT_EQ(u32At(b, 42), 0u);
  EXPECT_EQ(f32At(b, 66), 0.0f);

  CMtl m;
  m.Reset();
  b = bytesOf(m);
  EXPECT_EQ(u32At(b, 20), 2u);
  // The OR is zero only if all three bytes are zero.
  EXPECT_EQ(b[24] | b[25] | b[26], 0);
  for (size_t at = 27; at < 33; ++at) EXPECT_EQ(b[at], 255) << at;
  EXPECT_EQ(b[36], 8);
  EXPECT_EQ(u16At(b, 41), 1);
  EXPECT_EQ(u16At(b, 43), 1);
  EXPECT_EQ(u16At(b, 45), 50);
  EXPECT_EQ(u16At(b, 49), 0);
  for (size_t at : {55, 57, 59, 61}) EXPECT_EQ(u16At(b, at), kNone) << at;

  light l;
  l.Reset();
  b = bytesOf(l);
  EXPECT_EQ(u16At(b, 11), 0);
  EXPECT_EQ(f32At(b, 13), 1.0f);
  EXPECT_EQ(u16At(b, 29), kNone);
  EXPECT_EQ(u16At(b, 43), kNone);
  // The AND is 255 only if all three bytes are 255.
  EXPECT_EQ(b[45] & b[46] & b[47], 255);

  camera c;
  c.Reset();
  b = bytesOf(c);
  EXPECT_EQ(f32At(b, 57), 1.0f);
  EXPECT_EQ(f32At(b, 61), 10000.0f);
  EXPECT_EQ(f32At(b, 41), 0.0f);

  object o;
  o.Reset();
  b = bytesOf(o);
  for (size_t at : {20, 22, 24, 26, 28}) EXPECT_EQ(u16At(b, at), kNone) << at;
  EXPECT_EQ(u16At(b, 12), 0);

  NodeTransform t;
  t.Reset();
  b = bytesOf(t);
  for (size_t at : {88, 92, 96, 112, 116, 120}) EXPECT_EQ(f32At(b, at), 1.0f) << at;
  for (size_t at : {16, 28, 40, 52, 64, 76, 100}) EXPECT_EQ(f32At(b, at), 0.0f) << at;
  // Three row-major 3 x 4 matrices, 48 bytes apart, each start as the identity with a zero fourth
  // column. In the first, row 1 column 1 is at 124 + (4 + 1) * 4 = 144 and holds 1.
  for (size_t base : {124, 172, 220})
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(f32At(b, base + (r * 4 + k) * 4), r == k ? 1.0f : 0.0f);

  FrameRange range;
  range.Reset();
  EXPECT_EQ(range.current(), 0.0f);
  EXPECT_EQ(range.last(), 0);
  // The last frame is inclusive, so a range ending at frame 0 still counts one frame.
  EXPECT_EQ(range.frameCount(), 1);
}
}  // namespace
