/*
 * Checks how an image finds its type, converts its pixels, limits its size and goes to disk and
 * back. Most tests build a Picture over a plain vector, run a conversion or a save and load on its
 * image, and compare bytes, sizes or buffer pointers. File tests work in a TestFolder. The amount
 * of physical memory is state shared by the whole process: tests that override it set it before
 * the call they check and put it back to 0 at the end, or later tests would see the wrong limits.
 */
#include "filelib/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "filelib/vfile.h"
#include "testfolder.h"

namespace {

// An image over a caller's buffer.
struct Picture {
  // Declared before the image so that it is destroyed after it: the image only points into these
  // bytes.
  std::vector<uint8_t> bytes;
  CImage image;
  // The pixels start at zero. The image's pointer is taken once, here, so a test that assigns a
  // new vector to bytes has to set image.pixels again.
  Picture(int width, int height, int bpp) : bytes(static_cast<size_t>(width) * height * bpp) {
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
    image.pixels = bytes.data();
  }
  // Rows follow each other without padding. The position is not checked, so x and y have to lie
  // inside the image.
  uint8_t* at(int x, int y) { return bytes.data() + (static_cast<size_t>(y) * image.width + x) * image.bytesPerPixel; }
};

// The extension decides, in either case, and device names match whole. With an unknown extension
// the image itself chooses: several frames give AVI, otherwise 1, 3 or 4 bytes per pixel give GIF,
// JPEG or Targa, and 2 give no type. An archive member counts by its own name, and a dot in a
// folder name is no extension.
TEST(ImageType, FromName) {
  struct Case {
    const char* name;
    int bpp;
    int frames;
    int32_t type;
  } cases[] = {
      {"video", 3, 1, kImageVideo},      {"TWAIN", 3, 1, kImageTwain},    {"a.gif", 3, 1, kImageGif},
      {"a.JPG", 1, 1, kImageJpeg},       {"a.jpeg", 1, 1, kImageJpeg},    {"a.bmp", 3, 1, kImageBmp},
      {"a.tiff", 3, 1, kImageTiff},      {"a.tga", 3, 1, kImageTarga},    {"m.avi", 3, 1, kImageAvi},
      {"p.html", 3, 1, kImageHtml},      {"p.htm", 3, 1, kImageHtml},     {"p.ppt", 3, 1, kImageHtml},
      {"a.dat", 3, 1, kImageJpeg},       {"a.dat", 1, 1, kImageGif},      {"a.dat", 4, 1, kImageTarga},
      {"a.dat", 2, 1, kImageUnknown},    {"a.dat", 3, 5, kImageAvi},      {"x.qxr\\panorama.jpg", 1, 1, kImageJpeg},
      {"folder.tga/plain", 3, 1, kImageJpeg},
  };
  for (const Case& c : cases) {
    CImage image;
    image.bytesPerPixel = c.bpp;
    image.frameCount = c.frames;
    EXPECT_EQ(image.TypeFromName(c.name), c.type) << c.name;
  }
}

TEST(ImageType, FromContent) {
  std::vector<uint8_t> targa(40, 0);
  // The signature is 17 characters plus the terminating zero, and those 18 bytes have to be the
  // last in the file: here offsets 22 to 39.
  std::memcpy(targa.data() + 40 - 18, "TRUEVISION-XFILE.", 18);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t type;
  } cases[] = {
      {"II*", {'I', 'I', 0x2A, 0, 8, 0}, kImageTiff},
      {"MM*", {'M', 'M', 0, 0x2A, 0, 0}, kImageTiff},
      {"II wrong", {'I', 'I', 0, 0x2A}, kImageUnknown},
      {"RIFF", bytesOf("RIFF....AVI "), kImageAvi},
      {"GIF", bytesOf("GIF87a"), kImageGif},
      {"BMP", bytesOf("BM\x36\0\0\0"), kImageBmp},
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0}, kImageJpeg},
      {"JPEG too short", {0xFF, 0xD8}, kImageUnknown},
      {"Targa footer", targa, kImageTarga},
      {"short and unknown", bytesOf("abc"), kImageUnknown},
      {"empty", {}, kImageUnknown},
  };
  for (Case& c : cases) {
    // Exactly as long as the content, so any read outside it shows under ASan.
    auto* block = static_cast<uint8_t*>(std::malloc(c.bytes.size() ? c.bytes.size() : 1));
    // An empty vector may give a null pointer, which memcpy does not accept even for zero bytes.
    if (!c.bytes.empty()) std::memcpy(block, c.bytes.data(), c.bytes.size());
    CVFile file(block, c.bytes.size());
    EXPECT_EQ(CImage::TypeFromContent(file), c.type) << c.name;
    // A codec reads the same file next and needs it at the first byte.
    EXPECT_EQ(file.Tell(), 0) << c.name << ": rewound";
    std::free(block);
  }
}

// These 20 bytes match no signature, so only the path the file was opened with can tell the two
// apart. The upper-case name shows that case does not matter.
TEST(ImageType, ExtensionDecidesWhenContentDoesNot) {
  TestFolder dir;
  writeWhole(dir / "pic.TGA", bytesOf("0123456789abcdefghij"));
  writeWhole(dir / "pic.tif", bytesOf("0123456789abcdefghij"));
  CVFile tga, tif;
  ASSERT_TRUE(tga.Open(dir / "pic.TGA", CVFile::modeRead));
  ASSERT_TRUE(tif.Open(dir / "pic.tif", CVFile::modeRead));
  EXPECT_EQ(CImage::TypeFromContent(tga), kImageTarga);
  EXPECT_EQ(CImage::TypeFromContent(tif), kImageTiff);
}

TEST(ImageConvert, PixelFormats) {
  Picture rgb(2, 1, 3);
  // Grey weights add up to 256: the first pixel gives 1232 + 4800 + 1392 = 7424, and 7424 >> 8 =
  // 29. In 5-5-5 it becomes 2 | 4 << 5 | 6 << 10 = 0x1882, stored low byte first.
  std::memcpy(rgb.bytes.data(), "\x10\x20\x30\xF8\x80\x08", 6);
  struct Case {
    int bpp;
    int32_t flags;
    std::vector<uint8_t> expected;
  } cases[] = {
      {4, 0, {0x10, 0x20, 0x30, 0, 0xF8, 0x80, 0x08, 0}},  // alpha 0 from a 3-byte source
      {3, kConvertSwapRB, {0x30, 0x20, 0x10, 0x08, 0x80, 0xF8}},
      {1, 0, {(77 * 0x10 + 150 * 0x20 + 29 * 0x30) >> 8, (77 * 0xF8 + 150 * 0x80 + 29 * 0x08) >> 8}},
      // 5-5-5 with red in the low bits: (r>>3) | (g>>3)<<5 | (b>>3)<<10
      {2, 0, {0x82, 0x18, 0x1F, 0x06}},
  };
  for (const Case& c : cases) {
    // Width and height are left unset, so Convert takes them from the source.
    CImage out;
    out.bytesPerPixel = c.bpp;
    ASSERT_EQ(out.Convert(rgb.image, c.flags), 1) << c.bpp;
    EXPECT_EQ(std::vector<uint8_t>(out.pixels, out.pixels + out.PixelBytes()), c.expected) << c.bpp;
    EXPECT_EQ(out.palette, nullptr);
  }
}

// Each 5-bit field is shifted back up by three with zeros below: 2, 4 and 6 become 16, 32 and 48.
// The colours survive exactly only because they are multiples of 8.
TEST(ImageConvert, FiveFiveFiveExpandsAndAlphaIsKept) {
  Picture packed(1, 1, 2);
  packed.bytes = {0x82, 0x18};
  // Assigning to the vector may move its storage, so the pointer is taken again.
  packed.image.pixels = packed.bytes.data();
  CImage rgb;
  rgb.bytesPerPixel = 3;
  ASSERT_EQ(rgb.Convert(packed.image, 0), 1);
  EXPECT_EQ(std::vector<uint8_t>(rgb.pixels, rgb.pixels + 3), (std::vector<uint8_t>{0x10, 0x20, 0x30}));
  Picture rgba(1, 1, 4);
  rgba.bytes = {1, 2, 3, 200};
  rgba.image.pixels = rgba.bytes.data();
  // With no bytes per pixel set, the result takes the source's format, here 4 bytes. Only red and
  // blue change places; alpha stays.
  CImage swapped;
  ASSERT_EQ(swapped.Convert(rgba.image, kConvertSwapRB), 1);
  EXPECT_EQ(std::vector<uint8_t>(swapped.pixels, swapped.pixels + 4), (std::vector<uint8_t>{3, 2, 1, 200}));
}

TEST(ImageConvert, PaletteColoursFeedGrey) {
  Picture indexed(2, 1, 1);
  uint8_t palette[kPaletteBytes] = {};
  // An entry is three bytes, red first, so entry n starts at 3 * n.
  palette[3] = 255;  // entry 1: pure red
  palette[8] = 255;  // entry 2: pure blue
  indexed.bytes = {1, 2};
  indexed.image.pixels = indexed.bytes.data();
  indexed.image.palette = palette;
  CImage rgb;
  rgb.bytesPerPixel = 3;
  ASSERT_EQ(rgb.Convert(indexed.image, 0), 1);
  EXPECT_EQ(std::vector<uint8_t>(rgb.pixels, rgb.pixels + 6), (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
  // Into a grey image of another size (so nothing is shared): indices read through the palette.
  Picture greySource(2, 1, 1);
  greySource.bytes = {77, 200};
  greySource.image.pixels = greySource.bytes.data();
  CImage wide;
  // Two columns stretched to four are each used twice. The check at 3 * 2 + 1 reads the green byte
  // of column 2, which comes from source column 1.
  wide.width = 4;
  wide.bytesPerPixel = 3;
  ASSERT_EQ(wide.Convert(greySource.image, 0), 1);
  EXPECT_EQ(wide.pixels[0], 77) << "a 1-byte source without palette reads as grey";
  EXPECT_EQ(wide.pixels[3 * 2 + 1], 200);
}

TEST(ImageConvert, SameFormatWithoutFlagsSharesBuffers) {
  Picture source(3, 2, 3);
  CImage share;
  // Size and format are taken from the source and no flag is given, so there is nothing to compute
  // and the pixel pointer itself is handed over. The source then has to outlive the image that
  // shares it.
  ASSERT_EQ(share.Convert(source.image, 0), 1);
  EXPECT_EQ(share.pixels, source.image.pixels);
  share.Reset();  // must not free the source's buffer
  CImage copy;
  // At equal size there is nothing to average, but a flag of any kind rules out sharing.
  ASSERT_EQ(copy.Convert(source.image, kConvertBoxAverage), 1) << "flags given: a copy";
  EXPECT_NE(copy.pixels, source.image.pixels);
  EXPECT_EQ(std::memcmp(copy.pixels, source.bytes.data(), source.bytes.size()), 0);
  EXPECT_EQ(copy.Convert(copy, 0), 1) << "into itself";
}

TEST(ImageConvert, MirrorAndNearestSampling) {
  Picture source(4, 4, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) *source.at(x, y) = static_cast<uint8_t>(10 * y + x);
  CImage mirrored;
  ASSERT_EQ(mirrored.Convert(source.image, kConvertMirror), 1);
  // Mirroring turns the rows upside down and leaves the columns alone: the first pixel is (0, 3) =
  // 30 and the last is (3, 0) = 3.
  EXPECT_EQ(mirrored.pixels[0], 30);
  EXPECT_EQ(mirrored.pixels[15], 3);
  CImage half;
  half.width = half.height = 2;
  ASSERT_EQ(half.Convert(source.image, 0), 1);
  // The step is exactly 2, so rows and columns 0 and 2 are picked.
  EXPECT_EQ(std::vector<uint8_t>(half.pixels, half.pixels + 4), (std::vector<uint8_t>{0, 2, 20, 22}));
}

TEST(ImageConvert, BoxAverageIncludesBothBoundaries) {
  Picture source(4, 2, 3);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) std::memset(source.at(x, y), 40 * x + 10 * y, 3);
  CImage small;
  small.width = 2;
  small.height = 1;
  ASSERT_EQ(small.Convert(source.image, kConvertBoxAverage), 1);
  // Pixel 0 spans columns 0..2 and rows 0..1; pixel 1 columns 2..3 (clamped) and rows 0..1.
  EXPECT_EQ(small.pixels[0], (0 + 40 + 80 + 10 + 50 + 90) / 6);
  // Column 2 lies on the boundary and counts in both pixels; its values 80 and 90 appear in this
  // sum and in the one above.
  EXPECT_EQ(small.pixels[3], (80 + 120 + 90 + 130) / 4);
  // Another format first: RGB to grey at the source size, then averaged.
  CImage grey;
  grey.width = 2;
  grey.height = 1;
  grey.bytesPerPixel = 1;
  ASSERT_EQ(grey.Convert(source.image, kConvertBoxAverage), 1);
  // All three channels are equal and the grey weights add up to 256, so grey keeps each value: (80
  // + 120 + 90 + 130) / 4 = 105.
  EXPECT_EQ(grey.pixels[1], ((80 * 256 >> 8) + (120 * 256 >> 8) + (90 * 256 >> 8) + (130 * 256 >> 8)) / 4);
}

TEST(ImageConvert, RefusesWhatCannotBeConverted) {
  CImage empty, out;
  EXPECT_EQ(out.Convert(empty, 0), 0);
  // Set before the conversion so that the outcome does not depend on the machine running the test.
  SetPhysicalMemoryForTest(uint64_t{64} << 20);
  Picture source(8, 8, 3);
  CImage huge;
  // 60000 * 60000 * 4 is 14.4 billion bytes, which does not fit in 32 bits: the size has to be
  // worked out in a wider type to be seen as too large.
  huge.width = 60000;
  huge.height = 60000;
  huge.bytesPerPixel = 4;
  EXPECT_EQ(huge.Convert(source.image, 0), 0) << "a buffer beyond the memory limit is refused";
  EXPECT_EQ(huge.pixels, nullptr);
  SetPhysicalMemoryForTest(0);
}

// The pairs 256/257 and 1024/1025 show that a limit includes its upper end. Each override has to
// take effect at once, although an earlier call has already returned a side.
TEST(ImageLimits, SideFollowsPhysicalMemory) {
  struct Case {
    uint64_t megabytes;
    int32_t side;
  } cases[] = {{128, 1024}, {256, 1024}, {257, 1536}, {512, 1536}, {1024, 3072}, {1025, 4096}, {65536, 4096}};
  for (const Case& c : cases) {
    SetPhysicalMemoryForTest(c.megabytes << 20);
    EXPECT_EQ(MaxImageSide(), c.side) << c.megabytes;
  }
  SetPhysicalMemoryForTest(0);
  // The real memory of the machine is unknown here, so only the smallest side in the table can be
  // expected.
  EXPECT_GE(MaxImageSide(), 1024);
}

// Images decode on worker threads, and any of them may be the first to ask for the limit
// (a race the thread sanitizer build reports).
TEST(ImageLimits, ThreadsMeasuringTheSideFirstAllAgree) {
  SetPhysicalMemoryForTest(uint64_t{512} << 20);
  // Sized before the threads start, so the references they hold stay valid. Each thread writes its
  // own element, and the elements are read only after the joins, so the threads share nothing but
  // what MaxImageSide itself uses.
  std::vector<int32_t> sides(8);
  std::vector<std::thread> threads;
  for (int32_t& side : sides) threads.emplace_back([&side] { side = MaxImageSide(); });
  for (std::thread& t : threads) t.join();
  for (int32_t side : sides) EXPECT_EQ(side, 1536);
  SetPhysicalMemoryForTest(0);
}

TEST(ImageLimits, LargeImageShrinksAfterLoading) {
  SetPhysicalMemoryForTest(uint64_t{512} << 20);
  TestFolder dir;
  Picture big(3000, 2000, 3);
  for (size_t i = 0; i < big.bytes.size(); ++i) big.bytes[i] = static_cast<uint8_t>(i / 3000);
  ASSERT_EQ(big.image.Save(dir / "big.jpg"), 1);
  CImage loaded;
  ASSERT_EQ(loaded.Load(dir / "big.jpg"), 1);
  // The shorter side is brought down to the limit of 1536 and the longer one follows in
  // proportion: 3000 * 1536 / 2000 = 2304. The longer side may therefore exceed the limit.
  EXPECT_EQ(loaded.width, 2304);
  EXPECT_EQ(loaded.height, 1536);
  CImage info;
  // LoadInfo gives the size that Load would deliver, not the one stored in the file, and leaves no
  // pixels behind.
  ASSERT_EQ(info.LoadInfo(dir / "big.jpg"), 1);
  EXPECT_EQ(info.width, 2304);
  EXPECT_EQ(info.pixels, nullptr);
  SetPhysicalMemoryForTest(0);
}

TEST(ImageSave, FormatFromNameAndFailures) {
  TestFolder dir;
  Picture packed(4, 4, 2);
  // The unknown extension leaves the choice to the pixel format, which has none for 2 bytes. The
  // save has to fail before it creates a file.
  EXPECT_EQ(packed.image.Save(dir / "packed.dat"), 0) << "no format for 2 bytes per pixel";
  EXPECT_FALSE(std::filesystem::exists(dir / "packed.dat"));
  Picture rgb(4, 4, 3);
  ASSERT_EQ(rgb.image.Save(dir / "rgb.dat"), 1);
  std::vector<uint8_t> bytes = readWhole(dir / "rgb.dat");
  ASSERT_GE(bytes.size(), 3u);
  // FF D8 opens a JPEG stream, the format chosen for 3 bytes per pixel.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  EXPECT_EQ(rgb.image.Save("VIDEO"), 0);
  EXPECT_FALSE(std::filesystem::exists("VIDEO"));
  CImage twain;
  EXPECT_EQ(twain.Load("TWAIN"), 0);
}

TEST(ImageSave, SavingALoadedImageKeepsItsBuffersAndStreams) {
  TestFolder dir;
  Picture rgb(16, 16, 3);
  ASSERT_EQ(rgb.image.Save(dir / "a.jpg"), 1);
  CImage image;
  ASSERT_EQ(image.Load(dir / "a.jpg"), 1);
  // Remembered to show that saving neither copies nor replaces the buffer.
  uint8_t* pixels = image.pixels;
  // The loading codec owned its stream and the pixels: the stream is closed and freed
  // (leak check), the pixels go on with the new codec.
  ASSERT_EQ(image.Save(dir / "b.jpg"), 1);
  EXPECT_EQ(image.pixels, pixels);
  EXPECT_TRUE(image.OwnsBuffer(kOwnPixels));
  // This time the attached codec is one that wrote a file, not one that loaded it.
  ASSERT_EQ(image.Save(dir / "c.jpg"), 1);
  CImage back;
  EXPECT_EQ(back.Load(dir / "c.jpg"), 1);
  EXPECT_EQ(back.width, 16);
}

TEST(ImageSave, CompleteWhenSaveReturnsEvenWhileTheCodecLives) {
  TestFolder dir;
  Picture rgb(16, 16, 3);
  ASSERT_EQ(rgb.image.Save(dir / "done.jpg"), 1);
  ASSERT_NE(rgb.image.codec, nullptr) << "the codec stays attached";
  std::vector<uint8_t> bytes = readWhole(dir / "done.jpg");
  ASSERT_GE(bytes.size(), 4u);
  // FF D9 is the marker that ends a JPEG stream. Finding it while the codec is still attached
  // shows that nothing waits in a buffer for the codec's destruction.
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
  EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
}

}  // namespace

namespace {

TEST(ImageSave, IntoAnArchiveMemberAndBack) {
  TestFolder dir;
  Picture rgb(32, 24, 3);
  for (size_t i = 0; i < rgb.bytes.size(); ++i) rgb.bytes[i] = static_cast<uint8_t>(i % 97 + 60);
  // A backslash separates the archive file from the member's name. The archive does not exist yet,
  // so the save has to create it as well as the member.
  std::string member = dir / "site.qxr" + "\\panorama.jpg";
  ASSERT_EQ(rgb.image.Save(member), 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(dir / "site.qxr")) << "stored when Save returned";
  CImage back;
  ASSERT_EQ(back.Load(member), 1);
  EXPECT_EQ(back.width, 32);
  EXPECT_EQ(back.height, 24);
  CImage missing;
  // The archive is there but the member is not, so opening the archive alone must not count as
  // success.
  EXPECT_EQ(missing.Load(dir / "site.qxr" + "\\absent.jpg"), 0);
}

}  // namespace

namespace {

TEST(ImageLoad, ContentDecidesOverTheName) {
  TestFolder dir;
  Picture rgb(12, 10, 3);
  ASSERT_EQ(rgb.image.Save(dir / "real.jpg"), 1);
  std::vector<uint8_t> jpeg = readWhole(dir / "real.jpg");
  // The same JPEG bytes go under each name, so a codec chosen by extension would meet data it
  // cannot read.
  for (const char* name : {"named.gif", "named.tga", "named.bmp", "no-extension", "named.tif"}) {
    writeWhole(dir / name, jpeg);
    CImage image;
    ASSERT_EQ(image.Load(dir / name), 1) << name;
    EXPECT_EQ(image.width, 12) << name;
    EXPECT_EQ(image.height, 10) << name;
    EXPECT_EQ(image.bytesPerPixel, 3) << name;
  }
  writeWhole(dir / "unknown.jpg", bytesOf("neither a signature nor a footer"));
  CImage unknown;
  // Targa and TIFF names are accepted for unrecognised content, as tested further up; a JPEG name
  // is not. No codec may stay attached after the refusal.
  EXPECT_EQ(unknown.Open(dir / "unknown.jpg"), 0) << "a JPEG name does not make JPEG content";
  EXPECT_EQ(unknown.codec, nullptr);
}

// Inputs that once made a reader allocate gigabytes, work for seconds or overflow its
// size arithmetic: each header declares far more pixels than its few hundred bytes can
// hold, so each is refused.
TEST(ImageLoad, HeadersThatDeclareMoreThanTheFileHoldsAreRefused) {
  // The fixtures are found through LV_SOURCE_DIR, which must be set in the environment that runs
  // the test.
  const std::string fixtures = std::string(std::getenv("LV_SOURCE_DIR")) + "/filelib/tests/fuzz/";
  for (const char* name : {"oom-huge44k.jpg", "slow-tall.bmp", "slow-strips.tif", "overflow-wide.bmp", "overflow-size.bmp"}) {
    CImage image;
    EXPECT_EQ(image.Load(fixtures + name), 0) << name;
    // A refused load must not leave a buffer behind, not even one sized from the header before the
    // data ran out.
    EXPECT_EQ(image.pixels, nullptr) << name;
  }
}

}  // namespace
