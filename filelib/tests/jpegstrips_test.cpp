// The striped JPEG writer: large images written on every core decode to the
// coefficients of one optimized stream made by libjpeg itself, in the same bytes on any
// number of threads; small ones keep the single stream; failures are reported.
#include "filelib/jpegstrips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "filelib/image.h"
#include "filelib/jpegcodec.h"
#include "filelib/jpeghuffman.h"
#include "filelib/vfile.h"
#include "platform/parallel/workers.h"
#include "jpegfixture.h"
#include "photolike.h"
#include "testfolder.h"

namespace {

// One stream with optimized tables, straight from libjpeg: the reference.
std::vector<uint8_t> singleStream(const std::vector<uint8_t>& rgb, int width, int height, int quality, int dpi) {
  JpegFixtureOptions options;
  options.quality = quality;
  options.optimize = true;
  options.dotsPerInch = dpi;
  return encodeJpegWith(rgb, width, height, 3, JCS_RGB, JCS_YCbCr, options);
}

// Everything a decoder takes from a file besides the entropy coding.
struct Decoded {
  JDIMENSION width = 0, height = 0;
  unsigned restartInterval = 0;
  int densityUnit = 0, xDensity = 0;
  int warnings = 0;
  std::vector<UINT16> quantization;
  std::vector<JCOEF> coefficients;  // every component's blocks, in order
  JpegSymbolCounts counts;          // the symbols, counted as one scan without restarts
  JpegHuffmanTable dc[2], ac[2];    // the file's tables
};

JpegHuffmanTable tableOf(const JHUFF_TBL* library) {
  JpegHuffmanTable table;
  if (!library) return table;
  std::memcpy(table.bits, library->bits, sizeof table.bits);
  std::memcpy(table.values, library->huffval, sizeof table.values);
  return table;
}

Decoded decode(const std::vector<uint8_t>& bytes) {
  Decoded d;
  jpeg_decompress_struct r{};
  jpeg_error_mgr errors{};
  r.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&r);
  jpeg_mem_src(&r, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&r, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&r);
  d.width = r.image_width;
  d.height = r.image_height;
  d.restartInterval = r.restart_interval;
  d.densityUnit = r.density_unit;
  d.xDensity = r.X_density;
  for (int t = 0; t < 2; ++t) {
    d.dc[t] = tableOf(r.dc_huff_tbl_ptrs[t]);
    d.ac[t] = tableOf(r.ac_huff_tbl_ptrs[t]);
    if (r.quant_tbl_ptrs[t])
      d.quantization.insert(d.quantization.end(), r.quant_tbl_ptrs[t]->quantval, r.quant_tbl_ptrs[t]->quantval + 64);
  }
  for (int ci = 0; ci < r.num_components; ++ci) {
    const jpeg_component_info& component = r.comp_info[ci];
    for (JDIMENSION y = 0; y < component.height_in_blocks; ++y) {
      JBLOCKARRAY row = r.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&r), arrays[ci], y, 1, FALSE);
      for (JDIMENSION x = 0; x < component.width_in_blocks; ++x)
        d.coefficients.insert(d.coefficients.end(), row[0][x], row[0][x] + DCTSIZE2);
    }
  }
  countJpegSymbols(&r, arrays, d.counts);
  jpeg_finish_decompress(&r);
  d.warnings = static_cast<int>(errors.num_warnings);
  jpeg_destroy_decompress(&r);
  return d;
}

class JpegStrips : public ::testing::Test {
 protected:
  void TearDown() override {
    lv::setWorkerThreadsForTest(0);
    setJpegCoefficientBudgetForTest(0);
  }

  // Saves through the image library and returns the file's bytes (empty on failure).
  std::vector<uint8_t> save(std::vector<uint8_t>& rgb, int width, int height, int quality = 75, float dpi = 0) {
    CImage image;
    image.width = width;
    image.height = height;
    image.bytesPerPixel = 3;
    image.quality = quality;
    image.resolution = dpi;
    image.pixels = rgb.data();
    const std::string path = dir / "out.jpg";
    const bool saved = image.Save(path) == 1;
    image.pixels = nullptr;
    return saved ? readWhole(path) : std::vector<uint8_t>();
  }

  TestFolder dir;
};

bool sameTable(const JpegHuffmanTable& a, const JpegHuffmanTable& b) {
  return std::memcmp(a.bits, b.bits, sizeof a.bits) == 0 &&
         std::memcmp(a.values, b.values, static_cast<size_t>(a.valueCount())) == 0;
}

TEST_F(JpegStrips, StripedFilesHoldTheCoefficientsOfOneOptimizedStream) {
  struct Case {
    int width, height, quality, dpi;
  } cases[] = {
      {1024, 1024, 75, 0},   // the smallest striped image: whole MCUs, whole strips
      {2001, 1003, 75, 0},   // odd sides, a last strip of 11 rows
      {1500, 705, 92, 300},  // a last strip of one row; another quality; a density
      {1030, 1041, 40, 72},  // a last strip of 17 rows (an MCU row and one row)
      {64, 16384, 75, 0},    // narrow and tall: 512 strips of four MCUs
      {65500, 40, 75, 0},    // the widest image written: 8188 MCUs between restarts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> rgb = photoLikePixels(c.width, c.height);
    std::vector<uint8_t> ours = save(rgb, c.width, c.height, c.quality, static_cast<float>(c.dpi));
    ASSERT_FALSE(ours.empty());
    std::vector<uint8_t> reference = singleStream(rgb, c.width, c.height, c.quality, c.dpi);
    Decoded got = decode(ours), want = decode(reference);
    EXPECT_EQ(got.warnings, 0);
    EXPECT_EQ(got.width, static_cast<JDIMENSION>(c.width));
    EXPECT_EQ(got.height, static_cast<JDIMENSION>(c.height));
    EXPECT_EQ(got.restartInterval, static_cast<unsigned>((c.width + 15) / 16 * (kJpegStripRows / 16)));
    EXPECT_EQ(got.densityUnit, want.densityUnit);
    EXPECT_EQ(got.xDensity, want.xDensity);
    EXPECT_EQ(got.quantization, want.quantization);
    EXPECT_TRUE(got.coefficients == want.coefficients) << "the quantized coefficients differ";
    // Only the strips' restarts cost: padding bits, the markers and the DC after each.
    EXPECT_LE(ours.size(), reference.size() + reference.size() / 100);
  }
}

TEST_F(JpegStrips, TheSameBytesOnAnyNumberOfThreadsAndWithCoefficientsDecodedAgain) {
  const int width = 1283, height = 1111;
  std::vector<uint8_t> rgb = photoLikePixels(width, height);
  lv::setWorkerThreadsForTest(1);
  std::vector<uint8_t> one = save(rgb, width, height);
  ASSERT_FALSE(one.empty());
  for (int threads : {2, 3, 8}) {
    lv::setWorkerThreadsForTest(threads);
    EXPECT_TRUE(save(rgb, width, height) == one) << threads << " threads";
  }
  // Too little room for every strip's coefficients: each strip is decoded again.
  setJpegCoefficientBudgetForTest(1);
  EXPECT_TRUE(save(rgb, width, height) == one) << "decoded again";
}

// Images below the rule keep the single stream: byte for byte libjpeg's own file.
TEST_F(JpegStrips, SmallOrShortImagesKeepTheSingleStream) {
  struct Case {
    int width, height;
    bool striped;
  } cases[] = {{1024, 1023, false}, {1024, 1024, true}, {40000, 32, false}, {40000, 33, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(jpegWritesInStrips(c.width, c.height), c.striped);
    std::vector<uint8_t> rgb = photoLikePixels(c.width, c.height);
    std::vector<uint8_t> ours = save(rgb, c.width, c.height);
    ASSERT_FALSE(ours.empty());
    if (c.striped)
      EXPECT_NE(decode(ours).restartInterval, 0u);
    else
      EXPECT_TRUE(ours == singleStream(rgb, c.width, c.height, 75, 0));
  }
}

TEST_F(JpegStrips, AFailedWriteOfAStripedImageFails) {
  const int width = 1500, height = 900;
  std::vector<uint8_t> rgb = photoLikePixels(width, height);
  CImage image;
  image.width = width;
  image.height = height;
  image.bytesPerPixel = 3;
  image.pixels = rgb.data();
  EXPECT_EQ(image.Save("/dev/full"), 0);
  auto* codec = dynamic_cast<CJpegCodec*>(image.codec);
  ASSERT_NE(codec, nullptr);
  EXPECT_NE(std::string(codec->Message()), "");
  image.pixels = nullptr;
}

// A library error inside the strips (here every strip refuses a width past libjpeg's
// limit) ends on each worker in that strip's own jump, and the write fails with the
// library's text, nothing written, on one thread or several.
TEST_F(JpegStrips, ALibraryErrorInTheStripsFailsTheWriteWithItsText) {
  const int width = 65501, height = 3 * kJpegStripRows + 5;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0x80);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    lv::setWorkerThreadsForTest(threads);
    CVFile file;
    ASSERT_TRUE(file.Open(CVFile::modeWriter));
    char message[JMSG_LENGTH_MAX] = "unset";
    EXPECT_FALSE(writeJpegInStrips(rgb.data(), width, height, JpegWriteSettings(), &file, message));
    EXPECT_NE(std::string(message).find("65500"), std::string::npos) << message;
    EXPECT_EQ(file.GetLength(), 0);
  }
}

// The counting and the table procedure against libjpeg's own optimizer: counted from
// the coefficients of its one-scan file, our tables are the ones it wrote.
TEST_F(JpegStrips, OptimalTablesAreTheLibrarysOwn) {
  for (int quality : {10, 75, 100}) {
    SCOPED_TRACE(quality);
    const int width = 340, height = 230;  // odd block counts: MCUs filled past both edges
    Decoded file = decode(singleStream(photoLikePixels(width, height), width, height, quality, 0));
    for (int t = 0; t < 2; ++t) {
      EXPECT_TRUE(sameTable(optimalJpegTable(file.counts.dc[t]), file.dc[t])) << "DC " << t;
      EXPECT_TRUE(sameTable(optimalJpegTable(file.counts.ac[t]), file.ac[t])) << "AC " << t;
    }
  }
}

TEST_F(JpegStrips, SkewedCountsGiveCodesOfAtMostSixteenBitsNeverAllOnes) {
  uint64_t counts[256] = {};
  uint64_t a = 1, b = 1;
  for (int symbol = 0; symbol < 40; ++symbol) {  // Fibonacci counts: a tree 40 deep
    counts[symbol * 3] = a;
    const uint64_t next = a + b;
    a = b;
    b = next;
  }
  JpegHuffmanTable table = optimalJpegTable(counts);
  ASSERT_EQ(table.valueCount(), 40);
  double kraft = 0;
  for (int length = 1; length <= 16; ++length) kraft += table.bits[length] / static_cast<double>(1 << length);
  EXPECT_LT(kraft, 1.0) << "the all-ones code stays free";
  EXPECT_GE(kraft, 1.0 - 1.0 / 65536) << "no other code is wasted";
  // Exactly the counted symbols have a code, each one.
  int codes[256] = {};
  for (int i = 0; i < table.valueCount(); ++i) ++codes[table.values[i]];
  for (int symbol = 0; symbol < 256; ++symbol) EXPECT_EQ(codes[symbol], counts[symbol] ? 1 : 0) << symbol;
}


// A flat image codes one DC and one AC symbol per chrominance table: that symbol gets a
// one-bit code (the other one-bit code is the unused all-ones one), as libjpeg gives it.
TEST_F(JpegStrips, ASingleCountedSymbolGetsAOneBitCode) {
  uint64_t counts[256] = {};
  counts[0x00] = 123456;
  JpegHuffmanTable table = optimalJpegTable(counts);
  ASSERT_EQ(table.valueCount(), 1);
  EXPECT_EQ(table.bits[1], 1);
  EXPECT_EQ(table.values[0], 0x00);
  // A grey image through the striped writer: those tables in a file libjpeg reads back.
  const int width = 1030, height = 1041;
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height * 3, 0x80);
  std::vector<uint8_t> ours = save(grey, width, height);
  ASSERT_FALSE(ours.empty());
  Decoded got = decode(ours), want = decode(singleStream(grey, width, height, 75, 0));
  EXPECT_EQ(got.warnings, 0);
  EXPECT_EQ(got.ac[1].valueCount(), 1);
  EXPECT_TRUE(got.coefficients == want.coefficients);
}

}  // namespace
