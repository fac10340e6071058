// Textures moved out of a table into archive members and read back.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "texturefixture.h"

namespace {

class TextureArchive : public TextureTest {
 protected:
  // Material 0 "Brick": RGB 32 x 16; material 1 "Glass": RGBA; material 2 "Key": 8-bit with
  // the alpha flag; material 3 the background.
  void SetUp() override {
    TextureTest::SetUp();
    m = addMaterials({"Brick", "Glass", "Key", "bg"});
    rgb = blocks(2, 1, {{200, 60, 20}, {20, 60, 200}});
    setTexture(0, 3, rgb);
    std::vector<uint8_t> rgba(32 * 16 * 4);
    for (size_t i = 0; i < 32 * 16; ++i) {
      std::copy(&rgb[3 * i], &rgb[3 * i] + 3, &rgba[4 * i]);
      rgba[4 * i + 3] = (i % 32) < 16 ? 0 : 255;
    }
    setTexture(1, 4, rgba);
    std::vector<uint8_t> indices(32 * 16);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = (i % 32) < 16 ? 0 : 7;
    setTexture(2, 1, indices);
    std::vector<uint8_t> palette(768, 0);
    palette[21] = 250, palette[22] = 250, palette[23] = 10;  // entry 7
    m[2].SetPalette(table.Add(1, 768, kDskPalette));
    std::copy(palette.begin(), palette.end(), table.Block(m[2].palette()));
    m[2].SetFlags(m[2].flags() | kMtlAlpha);
    archive = path("scene.3d");
  }
  void setTexture(int i, int bytes, const std::vector<uint8_t>& pixels) {
    m[i].SetFlags(m[i].flags() | kMtlMap);
    m[i].SetWidth(32);
    m[i].SetHeight(16);
    m[i].SetBitsPerPixel(uint8_t(bytes * 8));
    m[i].SetPixels(table.Add(1, uint32_t(pixels.size()), kDskTexturePixels));
    std::copy(pixels.begin(), pixels.end(), table.Block(m[i].pixels()));
  }
  // Lists the members with python's zipfile and checks each opens as an image (PIL).
  std::string membersByPython() {
    const std::string script = path("list.py");
    std::ofstream(script) << "import sys, zipfile, io\nfrom PIL import Image\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "for n in sorted(z.namelist()):\n"
                             "    im = Image.open(io.BytesIO(z.read(n)))\n"
                             "    levels = sorted(set(im.convert('L').getdata())) if im.format == 'GIF' else im.mode\n"
                             "    print(n, im.format, im.size[0], im.size[1], levels)\n";
    const std::string out = path("list.txt");
    const std::string command = "/usr/bin/python3 '" + script + "' '" + archive + "' > '" + out + "'";
    if (std::system(command.c_str()) != 0) return "python failed";
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  CMtl* m = nullptr;
  std::vector<uint8_t> rgb;
  std::string archive;
};

TEST_F(TextureArchive, WithoutTargetPixelsMoveToTheTemporaryTable) {
  CDskTbl temporary;
  temporary.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  const uint32_t brickBlock = table.Descriptor(m[0].pixels())->block();
  ASSERT_EQ(table.ExportAllTextures(nullptr, temporary), 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table.Descriptor(m[i].pixels())->bytes(), 1u) << i;  // the placeholder
    EXPECT_TRUE(m[i].flags() & kMtlReadImageFiles) << i;
  }
  EXPECT_EQ(temporary.Descriptor(m[0].pixels())->block(), brickBlock);
  // The temporary table ends at the last placeholder, so SwapAll reports the shorter table
  // (0) after swapping everything below it back.
  table.SwapAll(temporary);
  EXPECT_EQ(table.Descriptor(m[0].pixels())->block(), brickBlock);
  for (int i = 0; i < 3; ++i) EXPECT_GT(table.Descriptor(m[i].pixels())->bytes(), 1u) << i;
}

TEST_F(TextureArchive, MembersAreWrittenAsJpegAndAlphaGif) {
  if (!gifCodec()) GTEST_SKIP() << "no GIF codec registered";
  CDskTbl temporary;
  temporary.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  ASSERT_EQ(table.ExportAllTextures(archive.c_str(), temporary), 1);
  EXPECT_EQ(membersByPython(),
            "Brick.jpg JPEG 32 16 RGB\nGlass.gif GIF 32 16 [0, 255]\nGlass.jpg JPEG 32 16 RGB\n"
            "Key.gif GIF 32 16 [0, 255]\nKey.jpg JPEG 32 16 RGB\n");
}

TEST_F(TextureArchive, ColourMembersRoundTrip) {
  CDskTbl temporary;
  temporary.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  const bool gif = gifCodec();
  EXPECT_EQ(table.ExportTextures(archive.c_str(), temporary, 0, nullptr), 1);
  EXPECT_TRUE(m[0].flags() & kMtlReadImageFiles);
  // As a load finds it: a 1-byte placeholder whose pixels are to be read from the members.
  ASSERT_TRUE(table.Set(m[0].pixels(), 1, 1, kDskTexturePixels));
  m[0].SetWidth(0);
  ASSERT_EQ(table.ImportTextures(archive.c_str(), 0, nullptr), 1);
  EXPECT_EQ(m[0].width(), 32);
  EXPECT_EQ(m[0].height(), 16);
  EXPECT_EQ(m[0].bitsPerPixel(), 24);
  expectColourNear(texel(table, m[0], 4, 4), {200, 60, 20});
  expectColourNear(texel(table, m[0], 28, 12), {20, 60, 200});
  // An 8-bit texture without the alpha flag goes out as RGB through its palette.
  m[2].SetFlags(m[2].flags() & ~kMtlAlpha);
  ASSERT_EQ(table.ExportTextures(archive.c_str(), temporary, 2, nullptr), 1);
  ASSERT_TRUE(table.Set(m[2].pixels(), 1, 1, kDskTexturePixels));
  ASSERT_EQ(table.ImportTextures(archive.c_str(), 2, nullptr), 1);
  EXPECT_EQ(m[2].bitsPerPixel(), 24);
  expectColourNear(texel(table, m[2], 4, 4), {0, 0, 0});
  expectColourNear(texel(table, m[2], 24, 8), {250, 250, 10});
  if (!gif) GTEST_SKIP() << "no GIF codec registered: alpha members not checked";
  ASSERT_EQ(table.ExportTextures(archive.c_str(), temporary, 1, nullptr), 1);
  ASSERT_TRUE(table.Set(m[1].pixels(), 1, 1, kDskTexturePixels));
  ASSERT_EQ(table.ImportTextures(archive.c_str(), 1, nullptr), 1);
  EXPECT_EQ(m[1].bitsPerPixel(), 32);
  EXPECT_TRUE(m[1].flags() & kMtlAlpha);
  EXPECT_EQ(texel(table, m[1], 4, 4)[3], 0);
  EXPECT_EQ(texel(table, m[1], 28, 4)[3], 255);
}

TEST_F(TextureArchive, GifMemberAloneGivesEightBitWithItsPalette) {
  if (!gifCodec()) GTEST_SKIP() << "no GIF codec registered";
  std::vector<uint8_t> indices(16 * 8, 3);
  uint8_t palette[768] = {};
  palette[9] = 40, palette[10] = 50, palette[11] = 60;  // entry 3
  ASSERT_TRUE(writeImage(archive + "\\Brick.gif", 16, 8, 1, indices, palette));
  ASSERT_TRUE(table.Set(m[0].pixels(), 1, 1, kDskTexturePixels));
  ASSERT_EQ(table.ImportTextures(archive.c_str(), 0, nullptr), 1);
  EXPECT_EQ(m[0].bitsPerPixel(), 8);
  EXPECT_EQ(m[0].width(), 16);
  EXPECT_EQ(*texel(table, m[0], 5, 5), 3);
  ASSERT_TRUE(table.Present(m[0].palette()));  // created: the material had none
  EXPECT_EQ(table.Block(m[0].palette())[10], 50);
}

TEST_F(TextureArchive, ImageFileHeldInTheDescriptorIsDecoded) {
  ASSERT_TRUE(writeImage(path("held.jpg"), 16, 32, 3, blocks(1, 2, {{240, 240, 240}, {10, 120, 10}})));
  const std::vector<uint8_t> file = readWhole(path("held.jpg"));
  ASSERT_TRUE(table.Set(m[0].pixels(), 1, uint32_t(file.size()), kDskTexturePixels));
  std::copy(file.begin(), file.end(), table.Block(m[0].pixels()));
  m[0].SetFrameCount(2);
  ASSERT_EQ(table.ImportTextures(nullptr, 0, nullptr), 1);
  EXPECT_EQ(m[0].width(), 16);
  EXPECT_EQ(m[0].height(), 16);  // frame height: 32 rows in two frames
  EXPECT_EQ(table.Descriptor(m[0].pixels())->bytes(), 16u * 32 * 3);
  expectColourNear(texel(table, m[0], 8, 24), {10, 120, 10});
}

TEST_F(TextureArchive, NothingToReadClearsTheMap) {
  ASSERT_TRUE(table.Set(m[0].pixels(), 1, 1, kDskTexturePixels));
  EXPECT_EQ(table.ImportTextures(archive.c_str(), 0, nullptr), 0);
  EXPECT_FALSE(m[0].flags() & kMtlMap);
  m[1].SetPixels(kNone);
  EXPECT_EQ(table.ImportTextures(archive.c_str(), 1, nullptr), 0);
  EXPECT_EQ(table.ImportTextures(archive.c_str(), 9, nullptr), 0);
}

TEST_F(TextureArchive, MaterialNamesCannotLeaveTheArchive) {
  m[0].SetName("../../escape");
  CDskTbl temporary;
  temporary.Create(16, 16);
  ASSERT_EQ(table.ExportTextures(archive.c_str(), temporary, 0, nullptr), 1);
  EXPECT_EQ(membersByPython(), "_.__._escape.jpg JPEG 32 16 RGB\n");
}
}  // namespace

namespace {
TEST_F(TextureArchive, TextureBlockGoesToItsOwnMembersAndComesBack) {
  // Brick's second texture: a texture block record naming 16 x 8 RGB pixels in two frames.
  std::vector<uint8_t> second = blocks(1, 1, {{30, 200, 120}});
  second.resize(16 * 8 * 3);
  const uint16_t pixels = table.Add(1, uint32_t(second.size()), kDskTexturePixels);
  std::copy(second.begin(), second.end(), table.Block(pixels));
  const uint16_t record = table.Add(1, sizeof(TextureBlock), kDskTexturePixels);
  TextureBlock* block = table.Records<TextureBlock>(record);
  ASSERT_NE(block, nullptr);
  block->SetBitsPerPixel(24);
  block->SetWidth(16);
  block->SetFrameHeight(4);
  block->SetFrameCount(2);
  block->SetPixels(pixels);
  block->SetPalette(kNone);
  m[0].SetTextureBlock(record);
  CDskTbl temporary;
  temporary.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  ASSERT_EQ(table.ExportAllTextures(archive.c_str(), temporary), 1);
  EXPECT_TRUE(m[0].flags() & kMtlReadImageFiles);
  EXPECT_TRUE(m[0].flags() & kMtlReadTextureBlock);
  const std::string members = membersByPython();
  EXPECT_NE(members.find("Brick_1.jpg JPEG 16 8 RGB\n"), std::string::npos) << members;
  EXPECT_NE(members.find("Brick.jpg JPEG 32 16 RGB\n"), std::string::npos) << members;

  ASSERT_TRUE(table.Set(pixels, 1, 1, kDskTexturePixels));  // as a load finds it
  block->SetWidth(0);
  block->SetFrameHeight(0);
  ASSERT_EQ(table.ImportTextures(archive.c_str(), 0, block), 1);
  EXPECT_EQ(block->width(), 16);
  EXPECT_EQ(block->frameHeight(), 4);  // 8 rows in two frames
  EXPECT_EQ(block->bitsPerPixel(), 24);
  EXPECT_EQ(m[0].width(), 32);  // the material's own texture is untouched
  ASSERT_EQ(table.Descriptor(pixels)->bytes(), 16u * 8 * 3);
  expectColourNear(table.Block(pixels) + (5 * 16 + 3) * 3, {30, 200, 120});
}
}  // namespace
