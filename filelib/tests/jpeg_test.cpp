/*
 * Tests JPEG loading, header-only reading and saving through CImage and CJpegCodec, and how they
 * fail. Most inputs are encoded in memory by the libjpeg helpers of jpegfixture.h, some of them
 * then patched, cut or given extra segments, and read by loadBytes through a memory CVFile. Saving
 * tests write a file and read it back, while a few set up the codec by hand to look at its state
 * or message. Pixels assigned to an image for saving stay in the test's own buffers.
 */
#include "filelib/jpegcodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "filelib/image.h"
#include "filelib/vfile.h"
#include "jpegfixture.h"
#include "testfolder.h"

namespace {

// Fills interleaved rows with a smooth ramp that lossy coding changes little. Both sides must be
// at least 2, as width - 1 and height - 1 are divisors. Up to three components fit a byte: the
// last pixel of a 64x48 image has 120 + 60 + 60 = 240 in channel 2.
std::vector<uint8_t> gradient(int width, int height, int components) {
  std::vector<uint8_t> samples(static_cast<size_t>(width) * height * components);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        samples[(static_cast<size_t>(y) * width + x) * components + c] =
            static_cast<uint8_t>(x * 120 / (width - 1) + c * 30 + y * 60 / (height - 1));
  return samples;
}

int maxDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Loads JPEG bytes through a memory CVFile.
int32_t loadBytes(CImage& image, std::vector<uint8_t>& bytes) {
  CVFile file(bytes.data(), bytes.size());
  int32_t ok = image.Load(file);
  // The file is not the codec's; drop the image's link before the file goes away.
  image.stream = nullptr;
  return ok;
}

class JpegFiles : public ::testing::Test {
 protected:
  TestFolder dir;
};

TEST_F(JpegFiles, RgbRoundTripKeepsSizeAndColours) {
  std::vector<uint8_t> samples = gradient(64, 48, 3);
  CImage image;
  image.width = 64;
  image.height = 48;
  image.bytesPerPixel = 3;
  image.pixels = samples.data();
  ASSERT_EQ(image.Save(dir / "round.jpg"), 1);
  // Reset must drop the borrowed pixel pointer without freeing it: samples is still the reference
  // for the comparison below.
  image.Reset();
  ASSERT_EQ(image.Load(dir / "round.jpg"), 1);
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 48);
  EXPECT_EQ(image.bytesPerPixel, 3);
  EXPECT_EQ(image.extra, nullptr) << "no APP1 in our own files";
  EXPECT_LE(maxDifference(image.pixels, samples.data(), samples.size()), 12);
}

TEST_F(JpegFiles, GreyLoadsAsOneBytePerPixelWithGreyPalette) {
  std::vector<uint8_t> samples = gradient(32, 16, 1);
  std::vector<uint8_t> bytes = encodeJpeg(samples, 32, 16, 1, JCS_GRAYSCALE, JCS_GRAYSCALE);
  CImage image;
  ASSERT_EQ(loadBytes(image, bytes), 1);
  EXPECT_EQ(image.bytesPerPixel, 1);
  ASSERT_NE(image.palette, nullptr);
  for (int i : {0, 77, 255}) {
    EXPECT_EQ(image.palette[3 * i], i);
    EXPECT_EQ(image.palette[3 * i + 2], i);
  }
  EXPECT_LE(maxDifference(image.pixels, samples.data(), samples.size()), 3);
}

TEST_F(JpegFiles, CmykBecomesRgbByTheInkFormula) {
  // One flat colour per file keeps the decoded samples exact enough to check the formula.
  struct Case {
    uint8_t c, m, y, k;
  } cases[] = {{200, 100, 50, 255}, {200, 100, 50, 155}, {30, 250, 128, 200}};
  for (const Case& ink : cases) {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 16 * 16; ++i) samples.insert(samples.end(), {ink.c, ink.m, ink.y, ink.k});
    std::vector<uint8_t> bytes = encodeJpeg(samples, 16, 16, 4, JCS_CMYK, JCS_CMYK, true);
    CImage image;
    ASSERT_EQ(loadBytes(image, bytes), 1);
    ASSERT_EQ(image.bytesPerPixel, 3);
    // A stored K of 255 means no black, so the amount taken off each channel is 255 - K. For {200,
    // 100, 50, 155} that is 100, leaving 100, 0 and, clamped from -50, 0; for {30, 250, 128, 200}
    // it is 55, leaving 0, 195 and 73.
    int k = 255 - ink.k;
    int expected[3] = {std::max(ink.c - k, 0), std::max(ink.m - k, 0), std::max(ink.y - k, 0)};
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(image.pixels[ch], expected[ch], 2) << "channel " << ch;
  }
}

TEST_F(JpegFiles, UnsupportedColourSpaceFailsCleanly) {
  std::vector<uint8_t> samples = gradient(16, 16, 2);
  std::vector<uint8_t> bytes = encodeJpeg(samples, 16, 16, 2, JCS_UNKNOWN, JCS_UNKNOWN);
  CImage image;
  EXPECT_EQ(loadBytes(image, bytes), 0);
  EXPECT_EQ(image.pixels, nullptr);
}

TEST_F(JpegFiles, ResolutionBecomesJfifDensity) {
  std::vector<uint8_t> samples = gradient(16, 16, 3);
  // The fraction is cut, not rounded: 72.9 is stored as 72. A resolution of 0 is stored as unit 0
  // with density 1, which in JFIF gives only an aspect ratio.
  struct Case {
    float resolution;
    uint8_t unit;
    uint16_t density;
  } cases[] = {{300.0f, 1, 300}, {72.9f, 1, 72}, {0.0f, 0, 1}};
  for (const Case& c : cases) {
    CImage image;
    image.width = image.height = 16;
    image.bytesPerPixel = 3;
    image.pixels = samples.data();
    image.resolution = c.resolution;
    ASSERT_EQ(image.Save(dir / "dpi.jpg"), 1);
    std::vector<uint8_t> bytes = readWhole(dir / "dpi.jpg");
    // JFIF APP0: FF E0, length, "JFIF\0", version (2), unit, X density, Y density.
    ASSERT_GT(bytes.size(), 20u);
    // Offset 6 follows SOI, the marker and the length, two bytes each. Five bytes are compared so
    // that the closing NUL counts too, which with the version puts the unit at 13.
    ASSERT_EQ(std::memcmp(bytes.data() + 6, "JFIF", 5), 0);
    EXPECT_EQ(bytes[13], c.unit) << c.resolution;
    EXPECT_EQ(bytes[14] << 8 | bytes[15], c.density) << c.resolution;
    CImage back;
    ASSERT_EQ(back.LoadInfo(dir / "dpi.jpg"), 1);
    // Loading gives back the stored whole number, so 72.9 returns as 72, and unit 0 returns as 0
    // despite its density of 1.
    EXPECT_EQ(back.resolution, c.unit == 1 ? static_cast<float>(c.density) : 0.0f);
  }
}

TEST_F(JpegFiles, DotsPerCentimetreAreConverted) {
  std::vector<uint8_t> bytes = encodeJpeg(gradient(8, 8, 3), 8, 8, 3, JCS_RGB, JCS_YCbCr);
  // libjpeg writes the JFIF APP0 directly after SOI for YCbCr, so the fixed offsets hold. Only the
  // X density is patched; 100 dots per centimetre times 2.54 gives 254 per inch.
  bytes[13] = 2;  // unit: dots per centimetre
  bytes[14] = 0;
  bytes[15] = 100;
  CImage image;
  ASSERT_EQ(loadBytes(image, bytes), 1);
  EXPECT_FLOAT_EQ(image.resolution, 254.0f);
}

TEST_F(JpegFiles, App1ChoiceKeepsExifOverLaterXmp) {
  std::vector<uint8_t> plain = encodeJpeg(gradient(8, 8, 3), 8, 8, 3, JCS_RGB, JCS_YCbCr);
  const std::string exif("Exif\0\0MM\0*camera", 16);
  const std::string xmp = "http://ns.adobe.com/xap/1.0/\0<x/>";
  // withApp1 inserts at the front, so the outer call's segment comes first in the file. An Exif
  // segment wins in either order; without one, the later segment replaces the earlier, so "second"
  // is kept over "first".
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string kept;
  } cases[] = {
      {"exif then xmp", withApp1(withApp1(plain, xmp), exif), exif},  // exif inserted first in the file
      {"xmp then exif", withApp1(withApp1(plain, exif), xmp), exif},
      {"xmp only", withApp1(plain, xmp), xmp},
      {"two non-exif", withApp1(withApp1(plain, "second"), "first"), "second"},
  };
  for (Case& c : cases) {
    CImage image;
    ASSERT_EQ(loadBytes(image, c.file), 1) << c.name;
    ASSERT_NE(image.extra, nullptr) << c.name;
    // extra starts with the segment's big-endian length field, which counts its own two bytes: 18
    // for the 16-byte Exif payload.
    size_t length = static_cast<size_t>(image.extra[0] << 8 | image.extra[1]);
    EXPECT_EQ(length, c.kept.size() + 2) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.extra) + 2, c.kept.size()), c.kept) << c.name;
  }
  CImage none;
  ASSERT_EQ(loadBytes(none, plain), 1);
  EXPECT_EQ(none.extra, nullptr);
}

TEST_F(JpegFiles, TruncatedFilesFailButAMissingEndMarkerAloneLoads) {
  std::vector<uint8_t> whole = encodeJpeg(gradient(64, 64, 3), 64, 64, 3, JCS_RGB, JCS_YCbCr);
  std::vector<uint8_t> progressive = encodeJpeg(gradient(64, 64, 3), 64, 64, 3, JCS_RGB, JCS_YCbCr, false, true);
  struct Case {
    const char* what;
    const std::vector<uint8_t>* bytes;
    size_t keep;  // bytes kept from the start
    int32_t loads;
  };
  // The end marker is the final two bytes, so cutting 2 loses no image data, while cutting 12 also
  // removes coded data and must fail. Half a progressive file may already hold coarse data for the
  // whole picture, yet it must fail all the same.
  const Case cases[] = {
      {"cut in half", &whole, whole.size() / 2, 0},
      {"last entropy bytes missing", &whole, whole.size() - 12, 0},
      {"cut inside the header", &whole, 40, 0},
      {"a progressive file cut in half", &progressive, progressive.size() / 2, 0},
      {"only the end marker missing", &whole, whole.size() - 2, 1},
      {"whole", &whole, whole.size(), 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> part(c.bytes->begin(), c.bytes->begin() + static_cast<std::ptrdiff_t>(c.keep));
    CImage image;
    EXPECT_EQ(loadBytes(image, part), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(image.width, 64) << c.what;
      EXPECT_NE(image.pixels, nullptr) << c.what;
    }
  }
  std::vector<uint8_t> empty;
  CImage none;
  CVFile emptyFile;
  ASSERT_TRUE(emptyFile.Open(CVFile::modeWriter));
  EXPECT_EQ(none.Load(emptyFile), 0);
  std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x00, 0x01};
  EXPECT_EQ(loadBytes(none, garbage), 0);
}

TEST_F(JpegFiles, EveryTruncationAndCorruptionIsHandled) {
  std::vector<uint8_t> whole = encodeJpeg(gradient(24, 24, 3), 24, 24, 3, JCS_RGB, JCS_YCbCr);
  whole = withApp1(whole, std::string("Exif\0\0II*\0", 10));
  // Cut 0 gives an empty input. Either result is accepted, but a reported success must come with
  // pixels.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    CImage image;
    int32_t ok = loadBytes(image, part);
    if (ok) {
      EXPECT_NE(image.pixels, nullptr) << cut;
    }
  }
  // Starts after SOI so that the damage reaches the segments and coded data. The non-zero mask
  // changes the byte each time: FF at offset 2 becomes A5.
  for (size_t at = 2; at < whole.size(); at += 5) {
    std::vector<uint8_t> bad = whole;
    bad[at] ^= 0x5A;
    CImage image;
    loadBytes(image, bad);  // success or failure; it must not crash or leak
  }
}

TEST_F(JpegFiles, HeaderOnlyThenPixels) {
  std::vector<uint8_t> bytes = encodeJpeg(gradient(40, 30, 3), 40, 30, 3, JCS_RGB, JCS_YCbCr);
  CImage image;
  CVFile file(bytes.data(), bytes.size());
  // Stream and codec are set by hand because Load would go on to the pixels, hiding the state
  // between ReadInfo and Read.
  image.stream = &file;
  CJpegCodec codec(image);
  image.codec = &codec;
  ASSERT_EQ(codec.ReadInfo(), 1);
  EXPECT_EQ(codec.State(), CJpegCodec::kHeaderRead);
  EXPECT_EQ(image.width, 40);
  EXPECT_EQ(image.pixels, nullptr);
  ASSERT_EQ(codec.Read(), 1);
  EXPECT_NE(image.pixels, nullptr);
  EXPECT_STREQ(codec.Message(), "");
  image.codec = nullptr;  // the codec on the stack goes by itself
}

// A caller's buffer (a scene block) that the pixels are decoded straight into: the same
// pixels as a load into the image's own buffer, and the buffer stays the caller's.
TEST_F(JpegFiles, PixelsDecodeIntoTheCallersBufferWhenItGivesOne) {
  // Neither 37 nor 23 is a multiple of 8, so the blocks at both edges are only partly used.
  std::vector<uint8_t> bytes = encodeJpeg(gradient(37, 23, 3), 37, 23, 3, JCS_RGB, JCS_YCbCr);
  CImage own;
  ASSERT_EQ(loadBytes(own, bytes), 1);
  std::vector<uint8_t> mine;
  uint64_t asked = 0;
  CImage lent;
  // Receives the byte count of the whole image, 37 * 23 * 3 = 2553 for packed rows. The 0xEE fill
  // makes bytes the decoder leaves out stand out against the reference.
  lent.pixelSource = [&](uint64_t n) {
    asked = n;
    mine.assign(n, 0xEE);
    return mine.data();
  };
  ASSERT_EQ(loadBytes(lent, bytes), 1);
  EXPECT_EQ(asked, 37u * 23 * 3);
  EXPECT_EQ(lent.pixels, mine.data());
  EXPECT_EQ(std::memcmp(mine.data(), own.pixels, mine.size()), 0);
  lent.Reset();  // frees nothing of the caller's (a double free under ASan otherwise)
  EXPECT_EQ(lent.pixels, nullptr);
  // A source without memory fails the read as running out of memory does.
  CImage none;
  none.pixelSource = [](uint64_t) -> uint8_t* { return nullptr; };
  EXPECT_EQ(loadBytes(none, bytes), 0);
  EXPECT_EQ(none.pixels, nullptr);
}

TEST_F(JpegFiles, HeaderReadButNeverDecodedIsReleased) {
  std::vector<uint8_t> bytes = encodeJpeg(gradient(40, 30, 3), 40, 30, 3, JCS_RGB, JCS_YCbCr);
  CVFile file(bytes.data(), bytes.size());
  CImage image;
  image.stream = &file;
  // Allocated with new because the image owns its codec and Reset deletes it; the stack codec in
  // HeaderOnlyThenPixels has to be detached instead.
  image.codec = new CJpegCodec(image);
  ASSERT_EQ(image.codec->ReadInfo(), 1);
  image.Reset();  // the decompressor dies with the codec (leak check under ASan)
  EXPECT_EQ(image.codec, nullptr);
}

TEST_F(JpegFiles, PalettedImageIsWrittenWithPaletteColours) {
  uint8_t palette[kPaletteBytes] = {};
  palette[3 * 1 + 0] = 250;  // entry 1: red
  palette[3 * 2 + 2] = 240;  // entry 2: blue
  std::vector<uint8_t> indices(16 * 16);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = (i % 16) < 8 ? 1 : 2;
  CImage image;
  image.width = image.height = 16;
  image.bytesPerPixel = 1;
  image.pixels = indices.data();
  image.palette = palette;
  ASSERT_EQ(image.Save(dir / "palette.jpg"), 1);
  CImage back;
  ASSERT_EQ(back.Load(dir / "palette.jpg"), 1);
  ASSERT_EQ(back.bytesPerPixel, 3);
  // Columns 2 and 13 of row 8 lie away from the colour edge at column 8, where lossy coding may
  // mix the two; the loose bounds leave room for the remaining loss.
  const uint8_t* left = back.pixels + (8 * 16 + 2) * 3;
  const uint8_t* right = back.pixels + (8 * 16 + 13) * 3;
  EXPECT_GT(left[0], 220);
  EXPECT_LT(left[2], 40);
  EXPECT_GT(right[2], 210);
  EXPECT_LT(right[0], 40);
}

TEST_F(JpegFiles, WritingToAFullDeviceFails) {
  std::vector<uint8_t> samples = gradient(256, 256, 3);
  CImage image;
  image.width = image.height = 256;
  image.bytesPerPixel = 3;
  image.pixels = samples.data();
  // /dev/full is a Linux device that opens normally and fails writes for lack of space, so the
  // error comes up while data is written out.
  EXPECT_EQ(image.Save("/dev/full"), 0);
  auto* codec = dynamic_cast<CJpegCodec*>(image.codec);
  ASSERT_NE(codec, nullptr);
  EXPECT_NE(std::string(codec->Message()), "");
}

TEST_F(JpegFiles, WritingNeedsPixels) {
  CImage image;
  image.width = image.height = 4;
  image.bytesPerPixel = 3;
  EXPECT_EQ(image.Save(dir / "none.jpg"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.jpg")) << "a failed save leaves no file";
}

}  // namespace

namespace {

TEST_F(JpegFiles, WarningsNeverReachStandardError) {
  std::vector<uint8_t> whole = encodeJpeg(gradient(64, 64, 3), 64, 64, 3, JCS_RGB, JCS_YCbCr);
  // Without the end marker libjpeg warns of a premature end and carries on. Its default handler
  // prints warnings to standard error, so this test holds only while the codec keeps that output
  // away.
  std::vector<uint8_t> noEnd(whole.begin(), whole.end() - 2);
  // A stray byte before a marker: the library warns about it too.
  std::vector<uint8_t> stray = whole;
  stray.insert(stray.end() - 2, 0x00);
  for (std::vector<uint8_t>* bytes : {&noEnd, &stray}) {
    CImage image;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(loadBytes(image, *bytes), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(JpegFiles, PixelsBeyondTheMemoryLimitAreRefused) {
  std::vector<uint8_t> bytes = encodeJpeg(gradient(1200, 1000, 3), 1200, 1000, 3, JCS_RGB, JCS_YCbCr);
  SetPhysicalMemoryForTest(uint64_t{8} << 20);  // at most 2 MB of pixels: 3.6 MB are asked for
  CVFile file(bytes.data(), bytes.size());
  CImage image;
  image.stream = &file;
  CJpegCodec codec(image);
  image.codec = &codec;
  EXPECT_EQ(codec.Read(), 0);
  EXPECT_STREQ(codec.Message(), "The file could not be saved because of insufficient memory.");
  EXPECT_EQ(image.pixels, nullptr);
  image.codec = nullptr;
  // Zero ends the override, so that later tests do not run under the small limit. The checks above
  // are EXPECT, which do not return early, so this line is reached.
  SetPhysicalMemoryForTest(0);
}

TEST_F(JpegFiles, WritingKeepsSidesWithinTheLibraryLimit) {
  // 65500 is the largest side, rounded down to a multiple of the frame count.
  const int width = 65600, height = 2;
  std::vector<uint8_t> samples(static_cast<size_t>(width) * height * 3, 128);
  // Rounding down to whole frames: 65500 / 3 is 21833, giving 65499, and 65500 / 7 is 9357, also
  // giving 65499.
  struct Case {
    int32_t frames;
    int32_t written;
  } cases[] = {{1, 65500}, {3, 65499}, {7, 65499}};
  for (const Case& c : cases) {
    CImage image;
    image.width = width;
    image.height = height;
    image.bytesPerPixel = 3;
    image.frameCount = c.frames;
    image.pixels = samples.data();
    ASSERT_EQ(image.Save(dir / "wide.jpg"), 1) << c.frames;
    CImage back;
    ASSERT_EQ(back.LoadInfo(dir / "wide.jpg"), 1) << c.frames;
    EXPECT_EQ(back.width, c.written) << c.frames;
    EXPECT_EQ(back.height, height) << c.frames;
  }
}

}  // namespace

namespace {

// Segments far larger than the 4096-byte input blocks: a skipped APP2 and a kept APP1.
TEST_F(JpegFiles, SegmentsSpanningManyInputBlocks) {
  std::vector<uint8_t> plain = encodeJpeg(gradient(16, 16, 3), 16, 16, 3, JCS_RGB, JCS_YCbCr);
  std::string exif("Exif\0\0", 6);
  for (int i = 0; exif.size() < 20000; ++i) exif.push_back(static_cast<char>(i * 7));
  std::vector<uint8_t> file = withApp1(plain, exif);
  std::vector<uint8_t> app2 = {0xFF, 0xE2, 0x75, 0x32};  // 30002 bytes with the length field
  app2.resize(30002 + 2, 0xAB);
  // Goes in front of the APP1, so more than seven input blocks must be skipped before the Exif
  // segment is reached.
  file.insert(file.begin() + 2, app2.begin(), app2.end());
  CImage image;
  ASSERT_EQ(loadBytes(image, file), 1);
  EXPECT_EQ(image.width, 16);
  ASSERT_NE(image.extra, nullptr);
  EXPECT_EQ(image.extra[0] << 8 | image.extra[1], 20002);
  EXPECT_EQ(std::memcmp(image.extra + 2, exif.data(), exif.size()), 0);
}

}  // namespace
