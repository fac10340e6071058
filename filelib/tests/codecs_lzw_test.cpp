// The GIF LZW coder round-trips and rejects broken code streams.
#include <gtest/gtest.h>

#include <random>

#include "filelib/giflzw.h"

namespace lvcodec {
namespace {

// The encoder gets the pixels in one add call and the decoder a buffer of exactly their number.
// That buffer starts as 0xEE, so a pixel the decoder skips shows up in the caller's comparison
// unless its true value is 0xEE too.
std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& pixels, GifLzwStatus* status) {
  GifLzwEncoder encoder;
  encoder.add(pixels.data(), pixels.size());
  const std::vector<uint8_t> codes = encoder.finish();
  std::vector<uint8_t> out(pixels.size(), 0xEE);
  size_t produced = 0;
  *status = decodeGifLzw(GifLzwEncoder::kMinCodeSize, codes.data(), codes.size(), out.data(),
                         out.size(), &produced);
  EXPECT_EQ(produced, pixels.size());
  return out;
}

// Holds a function, not the bytes, so that each input is built only when its turn comes.
struct LzwCase {
  const char* name;
  std::vector<uint8_t> (*make)();
};

// The fixed seed makes each run code the same bytes. Random bytes seldom repeat a string, so
// nearly each pixel costs a code and the table fills many times over.
std::vector<uint8_t> noise() {
  std::mt19937 random(7);
  std::vector<uint8_t> v(300000);
  for (auto& b : v) b = static_cast<uint8_t>(random());
  return v;
}
// Strings grow to about 1450 bytes before the table fills: far beyond a 1024-byte stack.
std::vector<uint8_t> flatMegapixel() { return std::vector<uint8_t>(1024 * 1024, 9); }
// With four values, strings repeat often and codes come to stand for several pixels each.
std::vector<uint8_t> fewColours() {
  std::mt19937 random(3);
  std::vector<uint8_t> v(200000);
  for (auto& b : v) b = static_cast<uint8_t>(random() % 4);
  return v;
}
// Multiplying before dividing gives steps of 2, 2 and 3 (0, 2, 4, 7), and the bytes repeat after
// 768 pixels, since 768 * 7 / 3 = 1792 = 7 * 256.
std::vector<uint8_t> ramp() {
  std::vector<uint8_t> v(70000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 / 3);
  return v;
}
// A single data code: the decoder has no earlier string to extend, so it enters nothing in its
// table.
std::vector<uint8_t> onePixel() { return {200}; }

TEST(GifLzw, RoundTripsAcrossTableFillsAndWidthChanges) {
  const LzwCase cases[] = {{"noise", noise}, {"flat 1024x1024", flatMegapixel},
                           {"four colours", fewColours}, {"ramp", ramp}, {"one pixel", onePixel}};
  for (const LzwCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> pixels = c.make();
    GifLzwStatus status;
    EXPECT_EQ(roundTrip(pixels, &status), pixels);
    EXPECT_EQ(status, GifLzwStatus::complete);
  }
}

// Reads an encoder's codes as a decoder does and gives, at each clear code that follows
// data, the next free code the decoder's table had reached.
std::vector<uint32_t> tableSizesAtClears(const std::vector<uint8_t>& codes) {
  std::vector<uint32_t> sizes;
  uint64_t bits = 0;
  int count = 0, width = 9;
  size_t at = 0, dataCodes = 0;
  uint32_t next = 258;
  for (;;) {
    while (count < width && at < codes.size()) {
      bits |= uint64_t{codes[at++]} << count;
      count += 8;
    }
    // Fewer bits than a code are left, so a stream without an end code also ends the loop.
    if (count < width) break;
    const auto code = static_cast<uint32_t>(bits & ((1u << width) - 1));
    bits >>= width;
    count -= width;
    if (code == 257) break;
    if (code == 256) {
      // The clear that opens a stream follows no data and is not recorded.
      if (dataCodes > 0) sizes.push_back(next);
      width = 9;
      next = 258;
      dataCodes = 0;
      continue;
    }
    // The first code after a clear enters nothing, as there is no string before it to extend;
    // hence the test of the old count. From 258, the 255th data code brings next to 512 and the
    // width to 10. At 4096 the table stops growing and the width stays 12.
    if (dataCodes++ > 0 && next < 4096 && ++next == (1u << width) && width < 12) ++width;
  }
  return sizes;
}

TEST(GifLzw, EncoderClearsBeforeTheDecodersTableIsFull) {
  const std::vector<uint8_t> pixels = noise();
  GifLzwEncoder encoder;
  encoder.add(pixels.data(), pixels.size());
  const std::vector<uint32_t> sizes = tableSizesAtClears(encoder.finish());
  // Two clears show that the table fills to the same point again after a reset. The last table
  // ends with the end code and is not in the list.
  ASSERT_GE(sizes.size(), 2u);
  for (uint32_t size : sizes) EXPECT_EQ(size, 4095u);  // codes entered up to 4094
}

// Packs codes of the given widths least significant bit first.
std::vector<uint8_t> pack(std::initializer_list<std::pair<uint32_t, int>> codes) {
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (auto [code, width] : codes) {
    // Fewer than 8 bits wait here, so a short code fits in 32 bits. Codes 4, 1 and 7 of 3 bits
    // give 4 + 8 + 448 = 0x1CC, stored as 0xCC, 0x01.
    bits |= code << count;
    count += width;
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count) out.push_back(static_cast<uint8_t>(bits));
  return out;
}

// In the valid stream the second 1 enters code 6 as the pair 1, 1. Code 6 then yields two pixels
// and enters code 7, so the next free code is 8 and the width grows to 4 bits before the 3 is
// read: 1 + 1 + 2 + 1 = 5 pixels.
TEST(GifLzw, RejectsBrokenStreamsAndReportsShortOnes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    size_t pixels;
    GifLzwStatus expected;
    size_t produced;
  };
  // Minimum code size 2: clear 4, end 5, first free 6, 3-bit codes.
  const Case cases[] = {
      {"valid, width growing to 4 bits", pack({{4, 3}, {1, 3}, {1, 3}, {6, 3}, {3, 4}, {5, 4}}), 5,
       GifLzwStatus::complete, 5},
      {"code beyond the next free one", pack({{4, 3}, {1, 3}, {7, 3}}), 4, GifLzwStatus::invalidCode, 1},
      {"first code after clear not a literal", pack({{4, 3}, {6, 3}}), 4, GifLzwStatus::invalidCode, 0},
      {"more pixels than the image", pack({{4, 3}, {1, 3}, {1, 3}, {1, 3}}), 2,
       GifLzwStatus::tooManyPixels, 2},
      {"end code before the last pixel", pack({{4, 3}, {1, 3}, {5, 3}}), 4, GifLzwStatus::shortData, 1},
      {"data end before the last pixel", pack({{4, 3}, {2, 3}}), 4, GifLzwStatus::shortData, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out(c.pixels);
    // Starting at 99 shows that the decoder sets the count even when it yields no pixel.
    size_t produced = 99;
    EXPECT_EQ(decodeGifLzw(2, c.data.data(), c.data.size(), out.data(), out.size(), &produced), c.expected);
    EXPECT_EQ(produced, c.produced);
  }
}

// Codes start one bit wider than the minimum size and GIF caps them at 12 bits, so 11 is the
// largest that fits.
TEST(GifLzw, RejectsMinimumCodeSizesOutsideOneToEleven) {
  const uint8_t data[] = {0, 0};
  uint8_t out[4];
  size_t produced;
  EXPECT_EQ(decodeGifLzw(0, data, 2, out, 4, &produced), GifLzwStatus::invalidCode);
  EXPECT_EQ(decodeGifLzw(12, data, 2, out, 4, &produced), GifLzwStatus::invalidCode);
}

}  // namespace
}  // namespace lvcodec
