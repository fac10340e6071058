// The text bitmap's cell height: the text stays inside the cell it is given, and heights
// beyond any texture (from a scene file) are drawn without arithmetic overflowing.
#include "viewer/textdraw.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

int lowestTextRow(const TextBitmap& bitmap) {
  int lowest = -1;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x)
      if (bitmap.at(x, y)) lowest = y;
  return lowest;
}

TEST(TextDraw, TheTextStaysInsideItsCell) {
  TextBitmap bitmap;
  ASSERT_TRUE(drawTextBitmap(bitmap, 96, 48, "Hg", "DejaVu Sans", 16, 0, 0));
  const int lowest = lowestTextRow(bitmap);
  EXPECT_GE(lowest, 8) << "nothing drawn";
  EXPECT_LT(lowest, 16) << "the descender left the 16-pixel cell";
}

// Found by fuzzing: the height was squared in integers, which overflows from 46,341 on.
TEST(TextDraw, HeightsBeyondAnyTextureAreDrawnWithoutOverflow) {
  for (int height : {46341, 50000, -50000}) {
    TextBitmap bitmap;
    for (const char* face : {"DejaVu Sans", "Arial"})
      EXPECT_TRUE(drawTextBitmap(bitmap, 8, 4, "A", face, height, 0, 0)) << face << " " << height;
  }
}

// Positions cairo cannot hold (a scene file's x and y may be any integer) wrapped round
// and drew the text as if it were near the corner.
TEST(TextDraw, TextPlacedFarOffLeavesTheBitmapBlank) {
  TextBitmap near;
  ASSERT_TRUE(drawTextBitmap(near, 64, 64, "AHg", "DejaVu Sans", 16, 5, 5));
  ASSERT_GE(lowestTextRow(near), 0) << "the text near the corner draws";
  const int far = 1 << 24;
  for (const auto& [x, y] : {std::pair{5 + far, 5}, std::pair{5, 5 - far}, std::pair{5 - 4 * far, 5},
                             std::pair{INT_MAX, INT_MIN}}) {
    TextBitmap bitmap;
    ASSERT_TRUE(drawTextBitmap(bitmap, 64, 64, "AHg", "DejaVu Sans", 16, x, y));
    EXPECT_EQ(lowestTextRow(bitmap), -1) << x << "," << y;
  }
}

}  // namespace
