// The EXIF report of hand-made blocks: values the summary derives, the lookup by name,
// shooting times, and blocks that are cut short, point into themselves or lie.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "panorama/exif.h"

namespace {

struct Field {
  uint16_t tag;
  uint16_t format;
  uint32_t count;
  std::vector<uint8_t> data;  // the value's bytes in the block's order
};

// Builds an APP1 segment: length bytes, "Exif\0\0", a TIFF header, IFD0 and, when there
// are Exif fields, an Exif directory that IFD0 points to.
class Block {
 public:
  explicit Block(bool motorola) : mm_(motorola) {}

  std::vector<uint8_t> u16(uint32_t v) const { return order({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
  std::vector<uint8_t> u32(uint32_t v) const {
    return order({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)});
  }
  std::vector<uint8_t> rational(uint32_t n, uint32_t d) const {
    std::vector<uint8_t> out = u32(n), tail = u32(d);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }
  static std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

  std::vector<uint8_t> segment(const std::vector<Field>& ifd0, const std::vector<Field>& exif) const {
    std::vector<uint8_t> tiff = mm_ ? text("MM") : text("II");
    append(tiff, u16(42));
    append(tiff, u32(8));
    std::vector<Field> first = ifd0;
    if (!exif.empty()) first.push_back({34665, 4, 1, u32(0)});  // patched below
    const size_t firstSize = 2 + first.size() * 12 + 4;
    const size_t exifAt = 8 + firstSize + dataSize(first);
    if (!exif.empty()) first.back().data = u32(static_cast<uint32_t>(exifAt));
    directory(tiff, first, 8);
    if (!exif.empty()) directory(tiff, exif, exifAt);
    std::vector<uint8_t> out = {0, 0};
    append(out, std::vector<uint8_t>{'E', 'x', 'i', 'f', 0, 0});
    append(out, tiff);
    out[0] = static_cast<uint8_t>(out.size() >> 8);
    out[1] = static_cast<uint8_t>(out.size());
    return out;
  }

 private:
  std::vector<uint8_t> order(std::vector<uint8_t> little) const {
    if (mm_) std::reverse(little.begin(), little.end());
    return little;
  }
  static void append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) { to.insert(to.end(), more.begin(), more.end()); }
  static size_t dataSize(const std::vector<Field>& fields) {
    size_t n = 0;
    for (const Field& f : fields)
      if (f.data.size() > 4) n += f.data.size();
    return n;
  }
  void directory(std::vector<uint8_t>& tiff, const std::vector<Field>& fields, size_t at) const {
    size_t dataAt = at + 2 + fields.size() * 12 + 4;
    std::vector<uint8_t> data;
    append(tiff, u16(static_cast<uint32_t>(fields.size())));
    for (const Field& f : fields) {
      append(tiff, u16(f.tag));
      append(tiff, u16(f.format));
      append(tiff, u32(f.count));
      if (f.data.size() > 4) {
        append(tiff, u32(static_cast<uint32_t>(dataAt + data.size())));
        append(data, f.data);
      } else {
        std::vector<uint8_t> inline_ = f.data;
        inline_.resize(4, 0);
        append(tiff, inline_);
      }
    }
    append(tiff, u32(0));
    append(tiff, data);
  }

  bool mm_;
};

std::string reportOf(const std::vector<uint8_t>& segment) {
  auto exif = exifCreate(segment.data(), segment.size());
  if (!exif->parse()) return "<none>";
  return exif->report();
}

class ExifBothOrders : public ::testing::TestWithParam<bool> {};

TEST_P(ExifBothOrders, SummaryLinesFromTheCameraValues) {
  Block b(GetParam());
  std::string date = "2004:06:30 14:05:00";
  std::vector<uint8_t> dateBytes = Block::text(date);
  dateBytes.push_back(0);
  std::vector<uint8_t> comment = Block::text("ASCII");
  comment.insert(comment.end(), {0, 0, 0});
  for (char c : std::string("Summit  ")) comment.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> segment = b.segment(
      {{271, 2, 6, Block::text(std::string("Canon") + '\0')}, {274, 3, 1, b.u16(6)}, {306, 2, 20, dateBytes}},
      {{33434, 5, 1, b.rational(1, 250)}, {33437, 5, 1, b.rational(56, 10)}, {34855, 3, 1, b.u16(2)},
       {36867, 2, 20, dateBytes}, {37385, 3, 1, b.u16(0x19)}, {37386, 5, 1, b.rational(350, 10)},
       {37383, 3, 1, b.u16(5)}, {37510, 7, static_cast<uint32_t>(comment.size()), comment}});
  auto exif = exifCreate(segment.data(), segment.size());
  ASSERT_EQ(exif->parse(), 1);
  EXPECT_EQ(exif->parse(), 1);
  std::string report = exif->report();
  for (const char* line : {"Make  = \"Canon\"\n", "Orientation  = rotate 90\n", "FlashUsed   = Yes\n",
                           "FocalLength  = 35.0 mm\n", "ExposureTime = 0.004 s\n", "Aperture     = 5.6\n",
                           "ISO equiv.   = 400\n", "Metering Mode= matrix\n", "Comment      = Summit\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << "in\n" << report;
  // "Date" names DateTime, which comes before DateTimeOriginal.
  ASSERT_NE(exif->value("date"), nullptr);
  EXPECT_STREQ(exif->value("date"), "\"2004:06:30 14:05:00\"");
  EXPECT_STREQ(exif->value("  iso"), "400");
  EXPECT_EQ(exif->value("GPSInfo"), nullptr);
  EXPECT_EQ(report.back(), '\n');
  EXPECT_EQ(report.substr(report.size() - 2), "\n\n");
}

TEST_P(ExifBothOrders, FocalPlaneResolutionGivesTheThirtyFiveMillimetreEquivalent) {
  Block b(GetParam());
  // 2272 pixels over 7.2 mm of sensor: 10 mm is 50 mm equivalent.
  std::vector<uint8_t> segment = b.segment({}, {{37386, 5, 1, b.rational(10, 1)}, {40962, 4, 1, b.u32(2272)},
                                                {40963, 4, 1, b.u32(1704)}, {41486, 5, 1, b.rational(2272 * 254, 72)},
                                                {41488, 3, 1, b.u16(2)}});
  auto exif = exifCreate(segment.data(), segment.size());
  ASSERT_EQ(exif->parse(), 1);
  EXPECT_NEAR(exif->ccdWidth(), 7.2f, 0.01f);
  EXPECT_STREQ(exif->value("FocalLength"), "50.0 mm");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifBothOrders, ::testing::Values(false, true));

TEST(ExifComment, BlanksAndZerosAfterAsciiLeaveItEmpty) {
  Block b(false);
  std::vector<uint8_t> comment = Block::text("ASCII");
  comment.insert(comment.end(), {0, ' ', 0, 0, ' ', ' ', ' '});
  std::string report = reportOf(b.segment({}, {{37510, 7, static_cast<uint32_t>(comment.size()), comment}}));
  EXPECT_EQ(report.find("Comment"), std::string::npos) << report;
}

// An entry whose count is 0 still gives its line, its value read from the entry as its
// format says (an eight-byte number from the entry's four bytes and zeros); a comment's
// carriage returns stay as they are, its line feeds continue the comment's lines.
TEST(ExifEntries, CountZeroKeepsItsLineAndCommentsKeepTheirCarriageReturns) {
  Block b(false);
  std::vector<uint8_t> comment = Block::text("ASCII");
  comment.insert(comment.end(), {0, 0, 0});
  for (char c : std::string("north\r\nface")) comment.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> segment =
      b.segment({{271, 2, 0, Block::text("ACME")}, {296, 3, 0, b.u16(2)}, {282, 5, 0, b.u32(72)}},
                {{37510, 7, static_cast<uint32_t>(comment.size()), comment}});
  std::string report = reportOf(segment);
  for (const char* line : {"Make  = \"\"\n", "ResolutionUnit  = 2\n", "XResolution  = 0\n",
                           "Comment      = north\r\nComment      : face\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;
}

TEST(ExifDamage, BrokenBlocksAreReadAsFarAsTheyHold) {
  Block b(true);
  std::vector<uint8_t> good = b.segment({{271, 2, 4, Block::text("ACME")}, {305, 2, 4, Block::text("Tool")}}, {});
  // A directory that claims more entries than the block holds ends there.
  std::vector<uint8_t> truncated = good;
  truncated[8 + 8] = 0x01;  // 256 + 2 entries
  EXPECT_EQ(reportOf(truncated), "\n");
  // The next-directory offset pointing back at the directory itself is read once.
  std::vector<uint8_t> loop = good;
  const size_t next = 8 + 8 + 2 + 2 * 12;
  loop[next + 3] = 8;
  EXPECT_EQ(reportOf(loop), reportOf(good));
  // A value whose offset lies beyond the block is skipped, the others stay.
  std::vector<uint8_t> wild = b.segment({{271, 2, 8, Block::text("ACMEACME")}, {305, 2, 4, Block::text("Tool")}}, {});
  wild[8 + 8 + 2 + 8 + 2] = 0x7F;
  EXPECT_EQ(reportOf(wild), "Software  = \"Tool\"\n\n");
  // Length bytes that promise more than the buffer holds are capped by the buffer.
  std::vector<uint8_t> liar = good;
  liar[0] = 0xFF;
  liar[1] = 0xFF;
  EXPECT_EQ(reportOf(liar), reportOf(good));
  // No signature or an unknown byte order: no report.
  std::vector<uint8_t> unsigned_ = good;
  unsigned_[2] = 'e';
  EXPECT_EQ(reportOf(unsigned_), "<none>");
  std::vector<uint8_t> order = good;
  order[8] = 'X';
  EXPECT_EQ(reportOf(order), "<none>");
}

// Values of floating formats (rationals, floats, doubles) that no integer field can hold
// become a defined number: NaN 0, the rest the field's nearest end. The summary then
// shows what that number means, and a negative length sets no thumbnail.
TEST(ExifRange, ValuesBeyondAnIntegerFieldAreClamped) {
  Block b(false);
  auto f32 = [&](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return b.u32(bits);
  };
  auto f64 = [&](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    std::vector<uint8_t> out = b.u32(static_cast<uint32_t>(bits));
    std::vector<uint8_t> high = b.u32(static_cast<uint32_t>(bits >> 32));
    out.insert(out.end(), high.begin(), high.end());
    return out;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Field field;
    const char* present;  // a line the report holds, or null
    const char* absent;   // text the report must not hold, or null
  } cases[] = {
      {"LightSource NaN", {37384, 11, 1, f32(nan)}, nullptr, "Whitebalance"},
      {"LightSource 1e300", {37384, 12, 1, f64(1e300)}, "Whitebalance = cloudy\n", nullptr},
      {"LightSource 3.7", {37384, 11, 1, f32(3.7f)}, "Whitebalance = incandescent\n", nullptr},
      {"ExposureProgram -1e30", {34850, 11, 1, f32(-1e30f)}, nullptr, "Exposure     ="},
      {"ExposureProgram 2.5", {34850, 11, 1, f32(2.5f)}, "Exposure     = program (auto)\n", nullptr},
      {"MeteringMode 5e9", {37383, 12, 1, f64(5e9)}, nullptr, "Metering Mode="},
      {"ISO -3e9 (a gain index times 200 would overflow)", {34855, 12, 1, f64(-3e9)}, "ISO equiv.   = -2147483648\n", nullptr},
      {"ISO 2", {34855, 3, 1, b.u16(2)}, "ISO equiv.   = 400\n", nullptr},
      {"Flash NaN", {37385, 11, 1, f32(nan)}, "FlashUsed   = No\n", nullptr},
      {"FocalPlaneResolutionUnit 1e20", {41488, 11, 1, f32(1e20f)}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const std::string report = reportOf(b.segment({}, {c.field}));
    if (c.present) EXPECT_NE(report.find(c.present), std::string::npos) << c.what << "\n" << report;
    if (c.absent) EXPECT_EQ(report.find(c.absent), std::string::npos) << c.what << "\n" << report;
  }
  // A thumbnail whose length is negative (a signed rational) or NaN is no thumbnail.
  for (const std::vector<uint8_t>& length : {b.rational(static_cast<uint32_t>(-5), 1), f32(nan)}) {
    const uint16_t format = length.size() == 8 ? 10 : 11;
    const std::vector<uint8_t> segment = b.segment({{513, 4, 1, b.u32(8)}, {514, format, 1, length}}, {});
    auto exif = exifCreate(segment.data(), segment.size());
    ASSERT_EQ(exif->parse(), 1);
    EXPECT_EQ(exif->thumbnailLength(), 0u);
  }
}

TEST(ExifTime, SecondsSince1601) {
  EXPECT_DOUBLE_EQ(exifTimeToSeconds("2004:06:30 14:05:00") - exifTimeToSeconds("2004:06:30 14:00:00"), 300.0);
  EXPECT_DOUBLE_EQ(exifTimeToSeconds("\"03:01:01 00:00:00\""), exifTimeToSeconds("2003:01:01 00:00:00"));
  EXPECT_DOUBLE_EQ(exifTimeToSeconds("'99:12:31 00:00:00'"), exifTimeToSeconds("1999:12:31 00:00:00"));
  // 1 January 1970 is 11644473600 seconds after 1 January 1601.
  EXPECT_DOUBLE_EQ(exifTimeToSeconds("1970:01:01 00:00:00"), 11644473600.0);
  for (const char* bad : {"", "2004:13:01 00:00:00", "2004:02:30 00:00:00", "2004:06:30 25:00:00", "garbage"})
    EXPECT_EQ(exifTimeToSeconds(bad), 0.0) << bad;
}

}  // namespace
