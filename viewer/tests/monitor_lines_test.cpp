// The message monitor's text: the header, each kind's lines, the line limit with its
// "...", and the raw dump; payloads too short for their kind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "viewer/monitor_lines.h"
#include "viewer/tree_nametree.h"

namespace {

// Payload bytes, little-endian.
struct Bytes {
  // The builder methods append here and return the object, so calls chain and end in .b.
  std::vector<uint8_t> b;
  Bytes& u8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  // Low byte first: 300 becomes 2C 01, and -2 becomes FE FF.
  Bytes& s16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Bytes& s32(int32_t v) { return s16(v & 0xFFFF).s16((v >> 16) & 0xFFFF); }
  Bytes& f32(float f) {
    int32_t v;
    // Copies the bits of the float unchanged; a cast would convert the value instead.
    std::memcpy(&v, &f, 4);
    return s32(v);
  }
  Bytes& str(const std::string& s) {
    // A string is one length byte followed by its characters, with no terminating zero, so it must
    // not exceed 255 characters.
    u8(static_cast<int>(s.size()));
    for (char c : s) u8(static_cast<uint8_t>(c));
    return *this;
  }
};

// ROOT > path components; the last one gets the payload (none when empty).
class Recorded {
 public:
  // Builds a chain of single children below the root. For an empty path the record is the root
  // itself.
  Recorded(const std::vector<std::string>& path, const std::vector<uint8_t>& payload) : root_("ROOT", nullptr, 0) {
    NameTree* at = &root_;
    for (const std::string& name : path) {
      NameTree* next = new NameTree(name, nullptr, 0);
      at->AddChild(next);
      at = next;
    }
    // An empty payload adds no child at all, which is how a message without data differs from one
    // with data.
    if (!payload.empty()) {
      NameTree* p = NameTree::NewPayload(static_cast<int32_t>(payload.size()));
      std::memcpy(p->bytes(), payload.data(), payload.size());
      at->AddChild(p);
    }
    record_ = at;
  }
  const NameTree& record() const { return *record_; }

 private:
  NameTree root_;
  NameTree* record_;
};

// Drops the positions, so whole lists of lines can be compared at once.
std::vector<std::string> texts(const MonitorText& m) {
  std::vector<std::string> out;
  for (const MonitorLine& l : m.lines) out.push_back(l.text);
  return out;
}

constexpr int kHeight20 = 450;  // (450 - 10) / 20 - 2 = 20 lines

// The root's own name is left out of the path. The size is that of the raw payload: one length
// byte and eight characters make 9.
TEST(MonitorText, HeaderNamesThePathAndThePayloadSize) {
  Recorded withPayload({"MAIN", "FILE", "LOAD"}, Bytes().str("room.qxr").b);
  MonitorText m = monitorText(withPayload.record(), kHeight20);
  EXPECT_EQ(m.header.text, "MAIN.FILE.LOAD  (size=9)");
  EXPECT_EQ(m.header.x, 10);
  EXPECT_EQ(m.header.y, 30);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.lines[0].text, "01.  room.qxr");
  EXPECT_EQ(m.lines[0].y, 90);

  Recorded bare({"MAIN", "REDRAW"}, {});
  m = monitorText(bare.record(), kHeight20);
  EXPECT_EQ(m.header.text, "MAIN.REDRAW");
  EXPECT_TRUE(m.lines.empty());
}

// The end of the path picks the decoder; for INFO, LOCK and their like the parent's name appears
// in the path as well. Each case compares the complete list, so an extra or missing line fails
// too.
TEST(MonitorText, KindsDecodeTheirItems) {
  struct Case {
    std::vector<std::string> path;
    std::vector<uint8_t> payload;
    std::vector<std::string> lines;
  };
  // In FLINK a count of 255 goes with one-byte indices and 256 with two-byte ones. SVERT and SUV
  // hold a scale before their small integers: 0.5 times 2, 4, -6 is drawn as 1, 2, -3. In the last
  // FACE row the count says 5, but after one whole item of eight bytes only a single byte remains,
  // so one line results.
  const Case cases[] = {
      // FLINK's count says more items follow than the lines hold: "..." ends the list.
      {{"DATA", "FLINK"}, Bytes().s32(255).u8(3).u8(1).u8(2).u8(3).b, {"01.  03  0001 0002 0003", "..."}},
      {{"DATA", "FLINK"}, Bytes().s32(256).u8(4).s16(300).s16(2).s16(1).b, {"01.  04  0300 0002 0001", "..."}},
      // The leading count of VERT is not used: two items follow.
      {{"DATA", "VERT"},
       Bytes().s32(9).f32(1).f32(2).f32(3).f32(-4).f32(0.5f).f32(6).b,
       {"01.   0001.000  0002.000  0003.000", "02.  -0004.000  0000.500  0006.000"}},
      {{"DATA", "INFO", "NODE"}, Bytes().s16(2).str("Cam").str("Lamp").b, {"01.  Cam", "02.  Lamp"}},
      {{"X", "INFO", "TRACK"}, Bytes().s16(7).s16(-2).b, {"001.  007", "002.  -02"}},
      {{"DATA", "LOCK", "POS"}, Bytes().u8(1).u8(200).b, {"01.  001", "02.  200"}},
      {{"MAIN", "RECT"}, Bytes().s32(640).s32(-1).b, {"01.  640", "02.  -01"}},
      {{"M", "DIFFUSE"}, Bytes().u8(255).u8(128).u8(0).u8(7).b, {"01.  255 128 000 007"}},
      {{"C", "FOV"}, Bytes().f32(45.25f).b, {"01.    0045.250"}},
      {{"N", "TROT"}, Bytes().s16(1).s16(12).f32(1).f32(0).f32(-1).b, {"01.  012   0001.000  0000.000 -0001.000"}},
      {{"N", "THIDE"}, Bytes().s16(2).s16(3).u8(1).s16(9).u8(0).b, {"01.  003 1", "02.  009 0"}},
      {{"O", "FACE"}, Bytes().s32(1).u8(5).u8(7).s16(1).s16(2).s16(3).b, {"01.  05 7  0001 0002 0003"}},
      {{"O", "SVERT"}, Bytes().s32(1).f32(0.5f).s16(2).s16(4).s16(-6).b, {"01.   0001.000  0002.000 -0003.000"}},
      {{"O", "UV"}, Bytes().s32(1).f32(0.25f).f32(1).b, {"01.   0000.250  0001.000"}},
      {{"O", "SUV"}, Bytes().s32(1).f32(2).s16(3).s16(1).b, {"01.   0006.000  0002.000"}},
      {{"O", "NORMAL"}, Bytes().s32(99).u8(4).u8(250).b, {"01.  004", "02.  250"}},
      // Counts beyond the payload: only the items it holds are drawn.
      {{"O", "FACE"}, Bytes().s32(5).u8(1).u8(2).s16(3).s16(4).s16(5).u8(9).b, {"01.  01 2  0003 0004 0005"}},
  };
  for (const Case& c : cases) {
    Recorded r(c.path, c.payload);
    EXPECT_EQ(texts(monitorText(r.record(), kHeight20)), c.lines) << c.path.back();
  }
}

TEST(MonitorText, TwoMatricesDrawEightLines) {
  Bytes b;
  // The values run from 0 to 23 across both matrices, so a swapped row or column shows in the
  // text.
  for (int m = 0; m < 2; ++m)
    for (int i = 0; i < 12; ++i) b.f32(static_cast<float>(m * 12 + i));
  Recorded r({"NODE", "LMAT"}, b.b);
  const std::vector<std::string> lines = texts(monitorText(r.record(), kHeight20));
  // The label is the number of the line, not of the matrix: a label and three rows take four
  // lines, so the second matrix starts at 05.
  const std::vector<std::string> expected = {
      "01.",
      "  0000.000  0001.000  0002.000  0003.000",
      "  0004.000  0005.000  0006.000  0007.000",
      "  0008.000  0009.000  0010.000  0011.000",
      "05.",
      "  0012.000  0013.000  0014.000  0015.000",
      "  0016.000  0017.000  0018.000  0019.000",
      "  0020.000  0021.000  0022.000  0023.000",
  };
  EXPECT_EQ(lines, expected);
}

// Items give up the last line to the ellipsis, leaving 19 of 20. Strings fill all 20 lines and are
// cut without any mark.
TEST(MonitorText, ThirtyItemsAtTwentyLinesShowNineteenAndAnEllipsis) {
  Bytes bytes;
  for (int i = 0; i < 30; ++i) bytes.u8(i);
  Recorded r({"N", "HIDE"}, bytes.b);
  const MonitorText m = monitorText(r.record(), kHeight20);
  ASSERT_EQ(m.lines.size(), 20u);
  EXPECT_EQ(m.lines[18].text, "19.  018");
  EXPECT_EQ(m.lines[19].text, "...");
  EXPECT_EQ(m.lines[19].y, 90 + 19 * 20);

  Bytes strings;
  for (int i = 0; i < 30; ++i) strings.str("n" + std::to_string(i));
  Recorded s({"N", "OBJECT"}, strings.b);
  const MonitorText ms = monitorText(s.record(), kHeight20);
  ASSERT_EQ(ms.lines.size(), 20u);
  EXPECT_EQ(ms.lines.back().text, "20.  n19");
}

// A view too low for any line: items and dumps show only "..." below the header, strings
// nothing.
TEST(MonitorText, WithoutRoomForLinesOnlyTheEllipsisShows) {
  // By the formula at kHeight20, 69 gives 59 / 20 = 2, less 2 is 0. Height 0 gives -10 / 20, which
  // integer division cuts to 0, so the limit is -2. A negative limit must behave like 0 and not
  // turn into a huge unsigned count.
  for (const int height : {50, 69, 10, 0}) {  // limits 0, 0, -2 and -2
    Recorded hide({"N", "HIDE"}, Bytes().u8(1).u8(2).b);
    const MonitorText m = monitorText(hide.record(), height);
    ASSERT_EQ(m.lines.size(), 1u) << height;
    EXPECT_EQ(m.lines[0].text, "...");
    EXPECT_EQ(m.lines[0].y, 90);
    Recorded dump({"MAIN", "WHATEVER"}, Bytes().u8('A').b);
    EXPECT_EQ(texts(monitorText(dump.record(), height)), std::vector<std::string>{"..."}) << height;
    Recorded strings({"N", "OBJECT"}, Bytes().str("a").b);
    EXPECT_TRUE(monitorText(strings.record(), height).lines.empty()) << height;
  }
}

// Each dump line covers four bytes, shown as hex, as a little-endian integer, as a float of the
// same bits and as text. 41 62 01 64 is 0x64016241, or 1677812289. The fifth byte starts a second
// line that is filled up with zeros.
TEST(MonitorText, UnknownKindsAndShortPayloadsAreDumpedRaw) {
  Recorded five({"MAIN", "WHATEVER"}, Bytes().u8('A').u8('b').u8(1).u8('d').u8(0x41).b);
  const std::vector<std::string> lines = texts(monitorText(five.record(), kHeight20));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0000.  41 62 01 64  1677812289  9.5468e+21  Ab.d");
  EXPECT_EQ(lines[1], "0004.  41 00 00 00  0000000065  9.1084e-44  A...");

  // FLINK needs its count and its byte; three bytes hold neither.
  Recorded shortFlink({"DATA", "FLINK"}, Bytes().u8(1).u8(2).u8(3).b);
  // The integer column confirms the padding: 01 02 03 00 read low byte first is 0x00030201, or
  // 197121.
  EXPECT_EQ(texts(monitorText(shortFlink.record(), kHeight20)),
            (std::vector<std::string>{"0000.  01 02 03 00  0000197121  2.7623e-40  "}));
}

}  // namespace
