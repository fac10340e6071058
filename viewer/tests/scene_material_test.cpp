// Material commands through the bus: maps into the frame cache, text into the texture,
// and saving a texture, with image files written and read by the image library.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/config_script.h"
#include "core/tests/scratch.h"
#include "filelib/image.h"
#include "scene/track.h"
#include "viewer/materialcache.h"
#include "viewer/texturearrays.h"
#include "viewer_testing.h"

namespace {

// Text drawing fills the font libraries' process-wide caches; they are emptied at the
// end so that the leak check sees only what the tests themselves left behind.
class FontCaches : public ::testing::Environment {
 public:
  void TearDown() override {
    // Cairo goes first because its cached fonts hold Fontconfig objects, which have to be released
    // before FcFini() takes the library down.
    cairo_debug_reset_static_data();
    FcFini();
  }
};
// The variable exists only to run the registration before main(). GoogleTest owns the environment
// from then on and deletes it itself.
const auto* const fontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

// A BMP of one colour (3 or 4 bytes per pixel) or of palette index 1 (1 byte).
std::string writeImage(const std::filesystem::path& folder, const std::string& name, int w, int h, int bpp,
                       const uint8_t rgb[3]) {
  // With one byte per pixel every pixel is index 1 and the colour goes into the palette; otherwise
  // the colour is written into each pixel, with an opaque fourth byte when there are four.
  CImage image;
  image.width = w, image.height = h, image.bytesPerPixel = bpp;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * bpp);
  std::vector<uint8_t> palette(768, 0);
  for (size_t i = 0; i < pixels.size(); i += bpp)
    if (bpp == 1) pixels[i] = 1;
    else std::memcpy(&pixels[i], rgb, 3), (bpp == 4 ? pixels[i + 3] = 255 : 0);
  // Entry i of the palette starts at byte 3 * i, so bytes 3 to 5 are entry 1. Entry 0 stays black,
  // which tells a wrong index from the right one.
  std::memcpy(&palette[3], rgb, 3);
  image.pixels = pixels.data();
  image.palette = bpp == 1 ? palette.data() : nullptr;
  const std::string path = (folder / name).string();
  EXPECT_TRUE(image.Save(path)) << path;
  image.Reset();
  return path;
}

// Material 0, "Tex", is a mapped 24-bit texture of 4 x 2 pixels with one frame. Material 1,
// "Back", has no map flag and serves as the material that refuses maps.
class SceneMaterialTest : public SceneStreamTest {
 protected:
  void SetUp() override {
    SceneStreamTest::SetUp();
    folder = scratchFolder("viewer_material");
    fixture.addMaterials({"Tex", "Back"});
    CMtl& m = fixture.materialAt(0);
    m.SetFlags(m.flags() | kMtlMap);
    m.SetWidth(4), m.SetHeight(2), m.SetBitsPerPixel(24), m.SetFrameCount(1);
    // One frame of 4 * 2 pixels at 3 bytes each: 24 bytes, matching the size and depth set just
    // above.
    defineTexturePixels(fixture.table, m, 4 * 2 * 3);
    ASSERT_EQ(bind().code, 0);
    bus->deleteStream("TRACK");  // the scene stream is the last stream
    // The track stream is no longer on the bus, so the fixture's pointer to it is cleared as well.
    sceneTrack = nullptr;
  }

  // A message is its path, then its values, and is delivered only by handleMessage(). Streams
  // answer in that call, so a test can check the result right after it.
  void send(const char* path, const std::string& text) {
    bus->writePath(path);
    bus->writeString(text.c_str());
    bus->handleMessage();
  }
  void sendInt(const char* path, int value) {
    bus->writePath(path);
    bus->writeInt(value);
    bus->handleMessage();
  }
  // TEXT with its ten values.
  void text(const std::string& what, int x, int y, int red, int green, int blue, int shadow, int keep,
            const char* material = "Tex") {
    // The values are read by position, so their order is fixed: two strings, then 20, the place,
    // the three colour values, shadow and keep.
    bus->writePath((std::string(":DATA.MATERIAL.") + material + ".TEXT").c_str());
    bus->writeString(what.c_str());
    bus->writeString("");
    bus->writeInt(20), bus->writeInt(x), bus->writeInt(y);
    bus->writeInt(red), bus->writeInt(green), bus->writeInt(blue);
    bus->writeInt(shadow), bus->writeInt(keep);
    bus->handleMessage();
  }
  // Splits a packed colour into its bytes: 0xFF8040 gives 255, 128 and 64. The shift binds tighter
  // than the mask, so no parentheses are needed.
  void text(const std::string& what, int x, int y, int rgb, int shadow, int keep, const char* material = "Tex") {
    text(what, x, y, rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255, shadow, keep, material);
  }
  CMtl& tex() { return fixture.materialAt(0); }
  // The view carries pointers to the texture's arrays. Take a new one after a message that may
  // define those arrays again.
  TextureView view() { return textureOf(fixture.table, tex()); }
  const MaterialFrameCache& cache() { return scene->materialCaches().at(0); }

  std::filesystem::path folder;
};

const uint8_t kRed[3] = {255, 0, 0}, kGreen[3] = {0, 255, 0}, kBlue[3] = {0, 0, 255}, kGrey[3] = {90, 90, 90};

// The first cached map takes the place of the frame the texture began with, so red is frame 0,
// green frame 1 and blue frame 2, three frames and not four.
TEST_F(SceneMaterialTest, MapsOfOneSizeBecomeFramesOfTheCache) {
  const std::string a = writeImage(folder, "a.bmp", 4, 2, 3, kRed);
  const std::string b = writeImage(folder, "b.bmp", 4, 2, 3, kGreen);
  const std::string c = writeImage(folder, "c.bmp", 4, 2, 3, kBlue);
  sendInt(":DATA.MATERIAL.Tex.CACHE", 1);
  send(":DATA.MATERIAL.Tex.MAP", a);
  send(":DATA.MATERIAL.Tex.MAP", b);
  EXPECT_EQ(cache().size(), 2u);
  engine.clear();
  send(":DATA.MATERIAL.Tex.MAP", c);
  EXPECT_EQ(tex().frameCount(), 3);
  EXPECT_EQ(cache().currentFrame, 2);
  EXPECT_EQ(engine.calls.back(), "SetMaterialFrame 2 0");
  const TextureView v = view();
  ASSERT_NE(v.frame(2), nullptr);
  EXPECT_EQ(std::memcmp(v.frame(0), kRed, 3), 0);
  EXPECT_EQ(std::memcmp(v.frame(1), kGreen, 3), 0);
  // A frame has 4 * 2 = 8 pixels, so byte 21 is where the last one, number 7, begins. Checking it
  // shows that the frame was copied to its end.
  EXPECT_EQ(std::memcmp(v.frame(2) + 21, kBlue, 3), 0);
  // A map already held only switches the frame.
  engine.clear();
  send(":DATA.MATERIAL.Tex.MAP", b);
  // Compares the whole list, not just the last call: switching to a held map must not load the
  // texture into the engine again.
  EXPECT_EQ(engine.calls, std::vector<std::string>{"SetMaterialFrame 1 0"});
  EXPECT_EQ(tex().frameCount(), 3);
}

TEST_F(SceneMaterialTest, AMapOfAnotherSizeOrDepthStartsANewTexture) {
  // A new size alone, or a new depth alone, is enough to give up the cached frames. The first case
  // keeps 24 bits and changes the size; the other two keep 4 x 2 and change the depth.
  struct Case {
    int w, h, bpp;
    uint8_t bits;
    uint32_t alpha;
    size_t paths;  // only 24-bit maps are cached
  } cases[] = {{8, 8, 3, 24, 0, 1}, {4, 2, 4, 32, kMtlAlpha, 0}, {4, 2, 1, 8, 0, 0}};
  for (const Case& c : cases) {
    // Each case gets its own scene, so cached paths and frames of one case can't reach the next.
    SetUp();
    sendInt(":DATA.MATERIAL.Tex.CACHE", 1);
    send(":DATA.MATERIAL.Tex.MAP", writeImage(folder, "a.bmp", 4, 2, 3, kRed));
    send(":DATA.MATERIAL.Tex.MAP", writeImage(folder, "b.bmp", 4, 2, 3, kGreen));
    // Two frames must be there first, or the single frame expected below would prove nothing.
    ASSERT_EQ(tex().frameCount(), 2);
    send(":DATA.MATERIAL.Tex.MAP", writeImage(folder, c.bpp == 4 ? "other.tga" : "other.bmp", c.w, c.h, c.bpp, kBlue));
    EXPECT_EQ(tex().frameCount(), 1) << c.bpp;
    EXPECT_EQ(tex().width(), c.w);
    EXPECT_EQ(tex().bitsPerPixel(), c.bits);
    EXPECT_EQ(tex().flags() & kMtlAlpha, c.alpha);
    // Caching is still switched on here. The new 24-bit map is entered as the first path, while a
    // map of 32 or 8 bits leaves the cache empty.
    EXPECT_EQ(cache().size(), c.paths) << c.bpp;
    const TextureView v = view();
    ASSERT_NE(v.frame(0), nullptr);
    // Exactly one frame of the new format: 8 * 8 * 3 = 192, 4 * 2 * 4 = 32 and 4 * 2 * 1 = 8
    // bytes.
    EXPECT_EQ(v.pixelBytes, static_cast<uint64_t>(c.w) * c.h * c.bpp);
    if (c.bpp == 1) {
      ASSERT_NE(v.palette, nullptr);
      // The file's pixels are index 1, so the colour has to arrive in entry 1 of the palette, at
      // byte 3.
      EXPECT_EQ(std::memcmp(v.palette + 3, kBlue, 3), 0);
      EXPECT_EQ(v.frame(0)[0], 1);
    } else {
      EXPECT_EQ(std::memcmp(v.frame(0), kBlue, 3), 0);
    }
    TearDown();
  }
}

// The texture starts out black, so three zero bytes in the first pixel show that no map has
// reached it.
TEST_F(SceneMaterialTest, MapsThatDoNothing) {
  const std::string a = writeImage(folder, "a.bmp", 4, 2, 3, kRed);
  engine.valid = 0;  // no valid engine: nothing at all
  send(":DATA.MATERIAL.Tex.MAP", a);
  EXPECT_EQ(tex().frameCount(), 1);
  EXPECT_EQ(std::memcmp(view().frame(0), "\0\0\0", 3), 0);
  engine.valid = 1;
  send(":DATA.MATERIAL.Back.MAP", a);  // neither map nor background map
  EXPECT_EQ(fixture.materialAt(1).flags() & kMtlMap, 0u);
  // The engine is valid again and the material takes maps, so only the missing file can keep the
  // texture black.
  send(":DATA.MATERIAL.Tex.MAP", (folder / "missing.bmp").string());
  EXPECT_EQ(std::memcmp(view().frame(0), "\0\0\0", 3), 0);
}

TEST_F(SceneMaterialTest, TextOnAnEightBitTextureMakesItBlackTwentyFourBitWithTheText) {
  CMtl& m = tex();
  // Two frames of 8 bits and no palette, with keep given as 0 below: the old pixels are dropped,
  // and 6000 bytes become one 24-bit frame of 9000.
  m.SetWidth(100), m.SetHeight(30), m.SetBitsPerPixel(8), m.SetFrameCount(2);
  defineTexturePixels(fixture.table, m, 100 * 30 * 2);
  text("I", 10, 2, 0xFF8040, 1, 0);
  EXPECT_EQ(m.bitsPerPixel(), 24);
  EXPECT_EQ(m.frameCount(), 1);
  const TextureView v = view();
  ASSERT_EQ(v.pixelBytes, 100u * 30 * 3);
  // left and right start beyond the opposite edges, so the first lit pixel sets both of them.
  int lit = 0, shadows = 0, left = 100, right = -1;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const uint8_t* p = v.pixels + (y * 100 + x) * 3;
      if (p[0] == 0xFF && p[1] == 0x80 && p[2] == 0x40) {
        ++lit, left = std::min(left, x), right = std::max(right, x);
        // Text stays out of row 29, the last one; its shadow needs the row below.
        EXPECT_LT(y, 29);
      } else if (p[0] == 8 && p[1] == 8 && p[2] == 8) {
        ++shadows;
      } else {
        // The OR is 0 only when all three bytes are. Each pixel is therefore text, shadow or
        // black, with no blended shades at the edges of the letter.
        EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
      }
    }
  EXPECT_GT(lit, 20);
  EXPECT_GT(shadows, 0);
  // The shadow falls one pixel right and one down of each written pixel, nowhere else.
  const auto at = [&](int x, int y) { return v.pixels + (y * 100 + x) * 3; };
  // Red and green are enough here, since the loop above has already ruled out every colour but the
  // three.
  const auto isLit = [&](int x, int y) { return at(x, y)[0] == 0xFF && at(x, y)[1] == 0x80; };
  const auto isShadow = [&](int x, int y) { return at(x, y)[0] == 8 && at(x, y)[1] == 8 && at(x, y)[2] == 8; };
  for (int y = 0; y + 1 < 30; ++y)
    for (int x = 0; x + 1 < 100; ++x) {
      // Checked in both directions. A lit pixel has a shadow at its lower right unless the letter
      // itself covers that place, and a shadow has a lit pixel at its upper left.
      if (isLit(x, y)) {
        EXPECT_TRUE(isLit(x + 1, y + 1) || isShadow(x + 1, y + 1)) << x << "," << y;
      }
      if (isShadow(x + 1, y + 1)) {
        EXPECT_TRUE(isLit(x, y)) << x + 1 << "," << y + 1;
      }
    }
  // One upright stem: rows read with their stride stay in their columns.
  EXPECT_GE(left, 10);
  EXPECT_LE(right, 10 + 10);
}

// A colour is the file's values as bytes on every texture: on an 8-bit one the nearest
// palette entry to those bytes. Values far outside a byte (any integer a scene file
// holds) overflowed the palette distances.
TEST_F(SceneMaterialTest, TextColoursAreBytesOnAPaletteTextureToo) {
  // Only the low byte of a value counts: 506 becomes 250, INT_MIN becomes 0 and INT_MAX becomes
  // 255.
  struct Case {
    int red, green, blue;
    int index;  // the entry the text is written with
  } cases[] = {
      {250, 0, 0, 5},
      {256 + 250, 0, 0, 5},  // as a byte: 250
      {INT_MIN, INT_MIN, INT_MIN, 7},  // 0, 0, 0
      {INT_MAX, INT_MAX, INT_MAX, 8},  // 255, 255, 255
  };
  for (const Case& c : cases) {
    SetUp();
    CMtl& m = tex();
    m.SetWidth(100), m.SetHeight(30), m.SetBitsPerPixel(8);
    defineTexturePixels(fixture.table, m, 100 * 30);
    ensureTexturePalette(fixture.table, m);
    uint8_t* pal = view().palette;
    // All entries are mid grey except 5, 7 and 8, which hold exactly the colours the cases ask
    // for. The right entry is at distance 0 and nothing ties with it.
    std::memset(pal, 128, 768);
    pal[3 * 5] = 250, pal[3 * 5 + 1] = 0, pal[3 * 5 + 2] = 0;
    std::memset(pal + 3 * 7, 0, 3);
    std::memset(pal + 3 * 8, 255, 3);
    // 0x11 is index 17, which no case expects, so every pixel that differs from it was written by
    // the text.
    std::memset(view().pixels, 0x11, 100 * 30);
    text("I", 10, 2, c.red, c.green, c.blue, 0, 1);
    int written = 0, asExpected = 0;
    for (int i = 0; i < 100 * 30; ++i) written += view().pixels[i] != 0x11, asExpected += view().pixels[i] == c.index;
    EXPECT_GT(written, 0) << c.red;
    // Every written pixel has the expected index. A single pixel with another entry would make the
    // two counts differ.
    EXPECT_EQ(asExpected, written) << c.red;
    TearDown();
  }
}

TEST_F(SceneMaterialTest, TextKeepsTexturesItCannotWriteAsTheyAre) {
  // The first two textures must come through untouched, the last two must take the text. A full
  // 24-bit frame would be 9000 bytes; the short one has 8999.
  struct Case {
    int bits;
    uint64_t bytes;
    bool palette;
    bool changes;
  } cases[] = {
      {8, 100 * 30, false, false},     // 8 bits without a palette
      {24, 100 * 30 * 3 - 1, false, false},  // a short pixel array
      {8, 100 * 30, true, true},
      {32, 100 * 30 * 4, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    CMtl& m = tex();
    m.SetWidth(100), m.SetHeight(30), m.SetBitsPerPixel(static_cast<uint8_t>(c.bits));
    defineTexturePixels(fixture.table, m, c.bytes);
    if (c.palette) {
      ensureTexturePalette(fixture.table, m);
      uint8_t* pal = view().palette;
      std::memset(pal, 0, 768);
      // The text's red is 255, so both entries differ from it by 5, while the black ones differ by
      // 255.
      pal[3 * 5] = 250, pal[3 * 6] = 250;  // two equally near entries: the higher wins
    }
    std::memset(view().pixels, 0x11, c.bytes);
    // keep is 1, so a texture holds on to its depth and its other pixels instead of being made
    // anew as 24-bit black.
    text("I", 10, 2, 0xFF0000, 0, 1);
    const TextureView v = view();
    int changed = 0, index6 = 0;
    for (uint64_t i = 0; i < c.bytes; ++i) changed += v.pixels[i] != 0x11, index6 += v.pixels[i] == 6;
    EXPECT_EQ(changed > 0, c.changes) << c.bits << " " << c.bytes;
    if (c.palette) {
      // With the tie going to entry 6, every changed pixel must hold 6 and none 5.
      EXPECT_EQ(index6, changed);
    }
    if (c.bits == 32) {
      for (uint64_t i = 3; i < c.bytes; i += 4) ASSERT_EQ(v.pixels[i], 0x11);  // the fourth byte stays
    }
    TearDown();
  }
}

TEST_F(SceneMaterialTest, SaveWritesTheFirstFrameUnlessAStoredDocumentAsks) {
  const std::string red = writeImage(folder, "red.bmp", 4, 2, 3, kRed);
  send(":DATA.MATERIAL.Tex.MAP", red);
  const std::string out = (folder / "Saved.bmp").string();
  send(":DATA.MATERIAL.Tex.SAVE", out);
  CImage back;
  ASSERT_TRUE(back.Load(out));
  EXPECT_EQ(back.width, 4);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.bytesPerPixel, 3);
  EXPECT_EQ(std::memcmp(back.pixels, kRed, 3), 0);
  back.Reset();
  // The same message written by the "FILE" stream (a replayed document) is refused.
  class Replayer : public QXRClient {
   public:
    // A message written inside a stream's handleCycle() counts as written by that stream, while
    // send() writes from outside any stream. The path is cleared after use, so the message goes
    // out once.
    int handleCycle() override {
      if (!path.empty()) {
        bus->writePath(":DATA.MATERIAL.Tex.SAVE");
        bus->writeString(path.c_str());
        path.clear();
      }
      return 0;
    }
    std::string path;
  };
  auto* file = new Replayer;
  bus->addStream("FILE", file, "");
  const std::string refused = (folder / "refused.bmp").string();
  file->path = refused;
  // The cycle lets the stream write its message; handleMessage() then delivers it. Without the
  // second call the file would be missing for the wrong reason.
  bus->handleCycle();
  bus->handleMessage();
  EXPECT_FALSE(std::filesystem::exists(refused));
  // Without the map flag nothing is saved.
  tex().SetFlags(tex().flags() & ~kMtlMap);
  // This message comes from send() again, like the one that did save, so the cleared flag alone
  // accounts for the missing file.
  const std::string plain = (folder / "plain.bmp").string();
  send(":DATA.MATERIAL.Tex.SAVE", plain);
  EXPECT_FALSE(std::filesystem::exists(plain));
}

// The last word is compared without regard to case, and a material name with a dot in it is still
// one element. SAVE counts only below a material, not below NODE.
TEST(SensitiveVocabulary, SavingAMaterialIsSensitive) {
  struct Case {
    std::vector<const char*> path;
    bool sensitive;
  } cases[] = {
      {{"DATA", "MATERIAL", "Tex", "SAVE"}, true},
      {{"DATA", "MATERIAL", "A.B", "save"}, true},
      {{"DATA", "MATERIAL", "Tex", "MAP"}, false},
      {{"DATA", "NODE", "SAVE"}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isSensitivePath(c.path.data(), static_cast<int>(c.path.size())), c.sensitive) << c.path.back();
}

}  // namespace
