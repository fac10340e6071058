#pragma once
// Fixtures for the texture tests: a fresh folder per test, images written through the
// image library, and a table with materials.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "filelib/image.h"
#include "filelib/imageformats.h"
#include "filelib/tests/testfolder.h"
#include "scene/dsktbl.h"
#include "scene/scenepaths.h"

class TextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sceneFolder = folder.path().string() + "/";
    table.Create(kDskDefaultCapacity, kDskDefaultCapacity);
  }
  // The folder itself goes with the fixture.
  void TearDown() override { sceneFolder.clear(); }

  static bool gifCodec() { return FindImageFormat(kImageGif) != nullptr; }

  std::string path(const std::string& name) const { return folder / name; }

  // Writes pixels (bytes per pixel 1, 3 or 4) as an image file; the type follows the name.
  static bool writeImage(const std::string& file, int width, int height, int bytes, std::vector<uint8_t> pixels,
                         const uint8_t* palette = nullptr) {
    CImage image;
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytes;
    image.quality = 100;
    image.pixels = pixels.data();
    image.palette = const_cast<uint8_t*>(palette);
    const bool ok = image.Save(file) != 0;
    image.pixels = nullptr;
    image.palette = nullptr;
    return ok;
  }

  // An alpha companion as the archive export writes one: grey palette, so that the index
  // values are the alpha levels.
  static bool writeAlphaGif(const std::string& file, int width, int height, std::vector<uint8_t> alpha) {
    uint8_t grey[768];
    for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = uint8_t(i);
    return writeImage(file, width, height, 1, std::move(alpha), grey);
  }

  // An RGB image of blocks of 16 x 16 pixels, one colour per block (row by row).
  static std::vector<uint8_t> blocks(int columns, int rows, const std::vector<std::array<uint8_t, 3>>& colours) {
    const int w = columns * 16, h = rows * 16;
    std::vector<uint8_t> out(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto& c = colours[size_t((y / 16) * columns + x / 16)];
        std::copy(c.begin(), c.end(), &out[(size_t(y) * w + x) * 3]);
      }
    return out;
  }

  // Materials with their defaults and names; the last is the background.
  CMtl* addMaterials(const std::vector<std::string>& names) {
    table.SetSlotIndex(kSlotMaterials, table.Add(uint32_t(names.size()), sizeof(CMtl), kDskMaterial));
    CMtl* m = table.SlotRecords<CMtl>(kSlotMaterials);
    for (size_t i = 0; i < names.size(); ++i) {
      m[i].Reset();
      m[i].SetName(names[i]);
    }
    return m;
  }

  TestFolder folder{"scene"};
  CDskTbl table;
};

// Pixel (x, y) of a texture of the given width and bytes per pixel.
inline const uint8_t* texel(const CDskTbl& table, const CMtl& m, int x, int y) {
  return table.Block(m.pixels()) + (size_t(y) * m.width() + x) * (m.bitsPerPixel() / 8);
}

inline void expectColourNear(const uint8_t* p, std::array<int, 3> rgb, int tolerance = 4) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], rgb[c], tolerance) << "channel " << c;
}
