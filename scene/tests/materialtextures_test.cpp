// LoadMaterialTextures: where map files are found, the formats they are stored in, and
// what a material without a loadable map gets.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "filelib/image.h"
#include "platform/parallel/workers.h"
#include "scene/materialtextures.h"
#include "texturefixture.h"

namespace {

using LoadTextures = TextureTest;

TEST_F(LoadTextures, NameWithoutFolderOrExtensionLoadsJpgFromTheDataFolder) {
  ASSERT_TRUE(writeImage(path("wood.jpg"), 32, 16, 3, blocks(2, 1, {{200, 30, 30}, {30, 30, 200}})));
  CMtl* m = addMaterials({"Wood", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap);
  EXPECT_EQ(LoadMaterialTextures(table, {"wood", ""}, 0, 1), 1);  // found as wood.JPG, case-insensitively
  EXPECT_EQ(m[0].width(), 32);
  EXPECT_EQ(m[0].height(), 16);
  EXPECT_EQ(m[0].bitsPerPixel(), 24);
  const DskDescriptor* d = table.Descriptor(m[0].pixels());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->type(), kDskTexturePixels);
  EXPECT_EQ(d->bytes(), 32u * 16 * 3);
  expectColourNear(texel(table, m[0], 4, 8), {200, 30, 30});
  expectColourNear(texel(table, m[0], 28, 8), {30, 30, 200});
  EXPECT_TRUE(m[0].flags() & kMtlMap);
}

TEST_F(LoadTextures, ParentOfTheDataFolderIsTriedForBareNames) {
  ASSERT_TRUE(writeImage(path("stone.jpg"), 16, 16, 3, blocks(1, 1, {{90, 90, 90}})));
  std::filesystem::create_directories(folder / "scene");
  sceneFolder = path("scene") + "/";
  CMtl* m = addMaterials({"Stone", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap);
  EXPECT_EQ(LoadMaterialTextures(table, {"stone.jpg"}, 0, 1), 1);
  EXPECT_EQ(m[0].width(), 16);
}

TEST_F(LoadTextures, NameWithItsOwnFolderIsReadFromThereOnly) {
  std::filesystem::create_directories(folder / "maps");
  std::filesystem::create_directories(folder / "scene");
  ASSERT_TRUE(writeImage(path("maps/tile.jpg"), 16, 32, 3, blocks(1, 2, {{90, 90, 90}, {90, 90, 90}})));
  ASSERT_TRUE(writeImage(path("slate.jpg"), 16, 16, 3, blocks(1, 1, {{90, 90, 90}})));
  sceneFolder = path("scene") + "/";
  CMtl* m = addMaterials({"Tile", "Slate", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap);
  m[1].SetFlags(m[1].flags() | kMtlMap);
  // Slate names a folder where the file is not: the data folder's parent is not tried.
  EXPECT_EQ(LoadMaterialTextures(table, {path("maps/tile.jpg"), path("scene/slate.jpg")}, -1, -1), 1);
  EXPECT_EQ(m[0].height(), 32);
  EXPECT_FALSE(m[1].flags() & kMtlMap);
  EXPECT_EQ(m[1].height(), 256);  // the shading ramp
}

TEST_F(LoadTextures, OldDrivePathsAreLookedUpBesideTheScene) {
  ASSERT_TRUE(writeImage(path("roof.jpg"), 16, 16, 3, blocks(1, 1, {{10, 200, 10}})));
  CMtl* m = addMaterials({"Roof", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap);
  EXPECT_EQ(LoadMaterialTextures(table, {"C:\\textures\\ROOF.JPG"}, -1, -1), 1);
  EXPECT_EQ(m[0].bitsPerPixel(), 24);
}

TEST_F(LoadTextures, MissingImageClearsTheMapAndGivesARamp) {
  CMtl* m = addMaterials({"Gone", "Plain", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap);
  EXPECT_EQ(LoadMaterialTextures(table, {"nothere.jpg"}, -1, -1), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(m[i].flags() & kMtlMap) << i;
    EXPECT_EQ(m[i].width(), 1);
    EXPECT_EQ(m[i].height(), 256);
    EXPECT_EQ(table.Descriptor(m[i].pixels())->type(), kDskTable256);
    EXPECT_EQ(table.Descriptor(m[i].palette())->type(), kDskPalette);
  }
  EXPECT_EQ(m[2].name(), "BGND");
  EXPECT_TRUE(m[2].flags() & kMtlBackground);
  EXPECT_FALSE(m[1].flags() & kMtlBackground);
}

TEST_F(LoadTextures, TheRangeLimitsTheMaterialsTouched) {
  CMtl* m = addMaterials({"a", "b", "c", "bg"});
  LoadMaterialTextures(table, {}, 1, 2);
  EXPECT_EQ(m[0].pixels(), kNone);
  EXPECT_NE(m[1].pixels(), kNone);
  EXPECT_NE(m[2].pixels(), kNone);
  EXPECT_EQ(m[3].pixels(), kNone);
  EXPECT_EQ(m[3].name(), "BGND");
  LoadMaterialTextures(table, {}, 3, -1);  // the importer's form: end index, then -1
  EXPECT_NE(m[0].pixels(), kNone);
  EXPECT_NE(m[3].pixels(), kNone);
}

TEST_F(LoadTextures, QuarterTurnsAndFramesShapeTheTexture) {
  // 2 x 3 blocks: after a quarter turn with the clock the texture is 48 wide, 32 high and
  // the bottom-left block is at the top left.
  const std::vector<std::array<uint8_t, 3>> colours = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250},
                                                       {250, 250, 0}, {0, 250, 250}, {250, 0, 250}};
  ASSERT_TRUE(writeImage(path("turn.jpg"), 32, 48, 3, blocks(2, 3, colours)));
  CMtl* m = addMaterials({"Turned", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap | (1u << kMtlTurnsShift));
  m[0].SetFrameCount(2);
  ASSERT_EQ(LoadMaterialTextures(table, {"turn.jpg"}, -1, -1), 1);
  EXPECT_EQ(m[0].width(), 48);
  EXPECT_EQ(m[0].height(), 16);  // 32 rows in two frames
  expectColourNear(texel(table, m[0], 8, 8), {0, 250, 250});    // old bottom-left
  expectColourNear(texel(table, m[0], 40, 8), {250, 0, 0});     // old top-left
  expectColourNear(texel(table, m[0], 40, 24), {0, 250, 0});    // old top-right
  expectColourNear(texel(table, m[0], 8, 24), {250, 0, 250});   // old bottom-right
}

TEST_F(LoadTextures, ColourKeyWithoutAlphaImageBlackensNearBlack) {
  ASSERT_TRUE(writeImage(path("key.jpg"), 32, 16, 3, blocks(2, 1, {{20, 20, 20}, {80, 80, 80}})));
  CMtl* m = addMaterials({"Key", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap | kMtlAlpha);
  ASSERT_EQ(LoadMaterialTextures(table, {"key.jpg"}, -1, -1), 1);
  EXPECT_EQ(m[0].bitsPerPixel(), 24);  // no key.gif: stays RGB
  expectColourNear(texel(table, m[0], 8, 8), {0, 0, 0}, 0);
  expectColourNear(texel(table, m[0], 24, 8), {80, 80, 80});
}

TEST_F(LoadTextures, PalettedImageWithAlphaFlagStaysEightBit) {
  if (!gifCodec()) GTEST_SKIP() << "no GIF codec registered";
  std::vector<uint8_t> indices(32 * 16);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = (i % 32) < 16 ? 0 : 5;
  uint8_t palette[768] = {};
  palette[15] = 10, palette[16] = 220, palette[17] = 30;  // entry 5
  ASSERT_TRUE(writeImage(path("fence.gif"), 32, 16, 1, indices, palette));
  CMtl* m = addMaterials({"Fence", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap | kMtlAlpha | (1u << kMtlTurnsShift));
  ASSERT_EQ(LoadMaterialTextures(table, {"fence.gif"}, -1, -1), 1);
  EXPECT_EQ(m[0].bitsPerPixel(), 8);
  EXPECT_EQ(m[0].width(), 32);  // 8-bit pixels are copied, not turned
  EXPECT_EQ(*texel(table, m[0], 4, 4), 0);
  EXPECT_EQ(*texel(table, m[0], 20, 4), 5);
  ASSERT_TRUE(table.Present(m[0].palette()));
  const uint8_t* copied = table.Block(m[0].palette());
  EXPECT_EQ(copied[15], 10);
  EXPECT_EQ(copied[16], 220);
  EXPECT_EQ(copied[17], 30);
}

TEST_F(LoadTextures, AlphaCompanionGifMakesRGBA) {
  if (!gifCodec()) GTEST_SKIP() << "no GIF codec registered";
  ASSERT_TRUE(writeImage(path("leaf.jpg"), 32, 16, 3, blocks(2, 1, {{30, 160, 30}, {160, 30, 30}})));
  std::vector<uint8_t> alpha(16 * 8);  // half the size: resampled to the colour image
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = (i % 16) < 8 ? 0 : 255;
  ASSERT_TRUE(writeAlphaGif(path("leaf.gif"), 16, 8, alpha));
  CMtl* m = addMaterials({"Leaf", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap | kMtlAlpha);
  ASSERT_EQ(LoadMaterialTextures(table, {"leaf.jpg"}, -1, -1), 1);
  EXPECT_EQ(m[0].bitsPerPixel(), 32);
  EXPECT_EQ(texel(table, m[0], 4, 4)[3], 0);
  EXPECT_EQ(texel(table, m[0], 28, 4)[3], 255);
  expectColourNear(texel(table, m[0], 28, 4), {160, 30, 30});
}

TEST_F(LoadTextures, LargerAlphaCompanionIsBoxAveraged) {
  if (!gifCodec()) GTEST_SKIP() << "no GIF codec registered";
  ASSERT_TRUE(writeImage(path("lace.jpg"), 32, 16, 3, blocks(2, 1, {{200, 200, 200}, {200, 200, 200}})));
  // Twice the size: the left half opaque, the right half alternating columns 0 and 255,
  // which averaging blends into partial alpha and sampling would keep at 0 or 255.
  std::vector<uint8_t> alpha(64 * 32);
  for (size_t i = 0; i < alpha.size(); ++i) {
    const size_t x = i % 64;
    alpha[i] = x < 32 ? 255 : (x % 2 ? 0 : 255);
  }
  ASSERT_TRUE(writeAlphaGif(path("lace.gif"), 64, 32, alpha));
  CMtl* m = addMaterials({"Lace", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap | kMtlAlpha);
  ASSERT_EQ(LoadMaterialTextures(table, {"lace.jpg"}, -1, -1), 1);
  ASSERT_EQ(m[0].bitsPerPixel(), 32);
  EXPECT_EQ(texel(table, m[0], 4, 8)[3], 255);
  const int blended = texel(table, m[0], 24, 8)[3];
  EXPECT_GT(blended, 40);
  EXPECT_LT(blended, 215);
}
}  // namespace

namespace {
// A grey JPEG (written by PIL: our own writer always writes colour) is an 8-bit image:
// kept as indices with its grey palette under the alpha flag, else stored as RGB.
TEST_F(LoadTextures, GreyJpegIsEightBitUnderTheAlphaFlagElseRGB) {
  const std::string command = "/usr/bin/python3 -c \"from PIL import Image; im = Image.new('L', (32, 16), 10); "
                              "im.paste(200, (16, 0, 32, 16)); im.save('" + path("mist.jpg") + "', quality=100)\"";
  ASSERT_EQ(std::system(command.c_str()), 0);
  CMtl* m = addMaterials({"Keyed", "Plain", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap | kMtlAlpha);
  m[1].SetFlags(m[1].flags() | kMtlMap);
  ASSERT_EQ(LoadMaterialTextures(table, {"mist.jpg", "mist.jpg"}, -1, -1), 2);
  EXPECT_EQ(m[0].bitsPerPixel(), 8);
  EXPECT_NEAR(*texel(table, m[0], 24, 8), 200, 3);
  ASSERT_TRUE(table.Present(m[0].palette()));
  EXPECT_EQ(table.Block(m[0].palette())[3 * 200 + 1], 200);
  EXPECT_EQ(m[1].bitsPerPixel(), 24);
  expectColourNear(texel(table, m[1], 24, 8), {200, 200, 200});
  expectColourNear(texel(table, m[1], 4, 8), {10, 10, 10});
}
}  // namespace

namespace {

// A table's materials and their blocks, byte for byte, in the order they were added.
std::vector<uint8_t> tableBytes(CDskTbl& table) {
  std::vector<uint8_t> out;
  const CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
  const uint32_t count = table.SlotCount(kSlotMaterials);
  const auto* record = reinterpret_cast<const uint8_t*>(m);
  out.insert(out.end(), record, record + size_t(count) * sizeof(CMtl));
  for (uint32_t i = 0; i < count; ++i)
    for (uint16_t block : {m[i].pixels(), m[i].palette()}) {
      if (block == kNone) continue;
      const uint8_t* p = table.Block(block);
      out.insert(out.end(), p, p + table.Descriptor(block)->bytes());
    }
  return out;
}

}  // namespace

// A plain RGB map is decoded straight into its block: byte for byte what a load of the
// file gives, at a size whose rows end off any alignment.
TEST_F(LoadTextures, RgbMapsHoldExactlyTheDecodedPixels) {
  std::vector<uint8_t> noise(size_t(37) * 23 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
  ASSERT_TRUE(writeImage(path("noise.jpg"), 37, 23, 3, noise));
  ASSERT_TRUE(writeImage(path("flat.jpg"), 16, 16, 3, blocks(1, 1, {{10, 200, 90}})));
  CMtl* m = addMaterials({"Noise", "Flat", "bg"});
  m[0].SetFlags(m[0].flags() | kMtlMap);
  m[1].SetFlags(m[1].flags() | kMtlMap);
  ASSERT_EQ(LoadMaterialTextures(table, {"noise.jpg", "flat.jpg", ""}, -1, -1), 2);
  for (const auto& [index, file] : {std::pair{0, "noise.jpg"}, std::pair{1, "flat.jpg"}}) {
    CImage decoded;
    ASSERT_EQ(decoded.Load(path(file)), 1);
    const DskDescriptor* d = table.Descriptor(m[index].pixels());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->bytes(), decoded.PixelBytes()) << file;
    EXPECT_EQ(std::memcmp(table.Block(m[index].pixels()), decoded.pixels, d->bytes()), 0) << file;
  }
}

// The files of a set are decoded on several threads: the table comes out as one thread
// fills it, group boundaries falling anywhere among loaded, missing, turned and plain
// materials.
TEST_F(LoadTextures, EveryThreadCountFillsTheTableAlike) {
  std::vector<std::string> names, maps;
  for (int i = 0; i < 11; ++i) {
    const std::string file = "img" + std::to_string(i) + ".jpg";
    const uint8_t shade = uint8_t(20 * i);
    const std::vector<std::array<uint8_t, 3>> colours = {{shade, 9, 99}, {99, shade, 9}, {9, 99, shade},
                                                         {shade, shade, 9}, {9, 9, shade}, {shade, 9, shade}};
    if (i % 4 != 3) {
      ASSERT_TRUE(writeImage(path(file), 16 + 16 * (i % 3), 32, 3, blocks(1 + i % 3, 2, colours)));
    }
    names.push_back("M" + std::to_string(i));
    maps.push_back(i % 5 == 4 ? std::string() : file);  // some without a map name
  }
  names.push_back("bg");
  auto fill = [&](CDskTbl& into, int threads) {
    lv::setWorkerThreadsForTest(threads);
    into.SetSlotIndex(kSlotMaterials, into.Add(uint32_t(names.size()), sizeof(CMtl), kDskMaterial));
    CMtl* m = into.SlotRecords<CMtl>(kSlotMaterials);
    for (size_t i = 0; i < names.size(); ++i) {
      m[i].Reset();
      m[i].SetName(names[i]);
      if (i % 6 != 5) m[i].SetFlags(m[i].flags() | kMtlMap);  // some without the map flag
    }
    m[2].SetFlags(m[2].flags() | (1u << kMtlTurnsShift));  // a quarter turn
    const int loaded = LoadMaterialTextures(into, maps, -1, -1);
    lv::setWorkerThreadsForTest(0);
    return loaded;
  };
  CDskTbl one;
  one.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  const int loadedOne = fill(one, 1);
  EXPECT_GT(loadedOne, 4);
  for (int threads : {2, 3, 12}) {
    CDskTbl many;
    many.Create(kDskDefaultCapacity, kDskDefaultCapacity);
    EXPECT_EQ(fill(many, threads), loadedOne) << threads;
    EXPECT_EQ(tableBytes(many), tableBytes(one)) << threads;
  }
}
