// The codecs behind the image record: every format saved and loaded by name and by
// content, movies frame by frame, archive members, and the stub codecs.
#include <gtest/gtest.h>

#include <cstring>

#include "filelib/avicodec.h"
#include "filelib/image.h"
#include "filelib/tests/testfolder.h"
#include "filelib/vfile.h"

namespace {

// Fills a record with its own malloc'd buffers (the record is their owner's caller).
struct OwnedImage {
  CImage image;
  std::vector<uint8_t> pixels, palette;
  OwnedImage(int width, int height, int bpp, bool withPalette, int frames = 1) {
    pixels.resize(static_cast<size_t>(width) * height * bpp);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 11 / 5 + i / 99);
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bpp;
    image.frameCount = frames;
    image.pixels = pixels.data();
    if (withPalette) {
      palette.resize(kPaletteBytes);
      for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(255 - i);
      image.palette = palette.data();
    }
  }
  ~OwnedImage() { image.Reset(); }
};

TEST(CodecImage, EveryFormatSavesAndLoadsThroughTheRecord) {
  TestFolder folder;
  struct Case {
    const char* name;
    int bpp;
    bool palette;
    int quality;
  };
  const Case cases[] = {{"a.tga", 4, false, 100}, {"a.tga", 1, true, 100}, {"b.bmp", 3, false, 100},
                        {"b.bmp", 1, true, 100},  {"c.gif", 1, true, 100}, {"d.tif", 3, false, 75},
                        {"d.tiff", 1, true, 100}, {"e.avi", 3, false, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bpp));
    OwnedImage source(29, 13, c.bpp, c.palette);
    source.image.quality = c.quality;
    const std::string path = folder / c.name;
    ASSERT_EQ(source.image.Save(path), 1);
    CImage back;
    ASSERT_EQ(back.LoadInfo(path), 1);
    if (std::string(c.name) != "e.avi") {
      EXPECT_EQ(back.width, 29);
      EXPECT_EQ(back.bytesPerPixel, c.bpp);
    }
    ASSERT_EQ(back.Load(path), 1);
    EXPECT_EQ(back.width, 29);
    EXPECT_EQ(back.height, 13);
    ASSERT_EQ(back.bytesPerPixel, c.bpp);
    EXPECT_EQ(std::memcmp(back.pixels, source.pixels.data(), source.pixels.size()), 0);
    if (c.palette) {
      ASSERT_NE(back.palette, nullptr);
      EXPECT_EQ(std::memcmp(back.palette, source.palette.data(), kPaletteBytes), 0);
    }
  }
}

TEST(CodecImage, TargaWithoutExtensionIsFoundByItsFooter) {
  TestFolder folder;
  OwnedImage source(8, 8, 3, false);
  ASSERT_EQ(source.image.Save(folder / "x.tga"), 1);
  std::filesystem::rename(folder / "x.tga", folder / "noext");
  CImage back;
  ASSERT_EQ(back.Load(folder / "noext"), 1);
  EXPECT_EQ(std::memcmp(back.pixels, source.pixels.data(), source.pixels.size()), 0);
}

TEST(CodecImage, MoviesAreWrittenAsStackedFramesAndReadFrameByFrame) {
  TestFolder folder;
  OwnedImage source(20, 300, 3, false, 3);
  ASSERT_EQ(source.image.Save(folder / "m.avi"), 1);
  CImage back;
  ASSERT_EQ(back.Load(folder / "m.avi"), 1);
  EXPECT_EQ(back.frameCount, 3);
  EXPECT_EQ(back.height, 100);
  ASSERT_EQ(back.codec->ReadFrame(2), 1);
  EXPECT_EQ(std::memcmp(back.pixels, source.pixels.data() + 2 * 20 * 100 * 3, 20 * 100 * 3), 0);
  EXPECT_EQ(back.codec->ReadFrame(3), 0);
}

TEST(CodecImage, FormatsWithSeeksWriteIntoArchiveMembers) {
  TestFolder folder;
  for (const char* member : {"t.tif", "m.avi", "g.gif"}) {
    SCOPED_TRACE(member);
    OwnedImage source(16, 10, 1, true);
    const std::string path = folder / "site.qxr" + "\\" + member;
    ASSERT_EQ(source.image.Save(path), 1);
    CImage back;
    ASSERT_EQ(back.Load(path), 1);
    EXPECT_EQ(std::memcmp(back.pixels, source.pixels.data(), source.pixels.size()), 0);
  }
}

TEST(CodecImage, StubCodecsExistButReadAndWriteNothing) {
  TestFolder folder;
  OwnedImage source(4, 4, 3, false);
  EXPECT_EQ(source.image.Save(folder / "page.htm"), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "page.htm"));
  CImage html;
  EXPECT_EQ(html.Open(folder / "page.html"), 1);
  ASSERT_NE(html.codec, nullptr);
  EXPECT_EQ(html.codec->Read(), 0);
  CImage video;
  EXPECT_EQ(video.Open("VIDEO"), 1);
  ASSERT_NE(video.codec, nullptr);
  EXPECT_EQ(video.codec->Read(), 0);
  EXPECT_EQ(video.codec->ReadFrame(0), 0);
  EXPECT_EQ(video.Load("VIDEO"), 0);
}

}  // namespace
