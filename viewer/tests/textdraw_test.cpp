// The text bitmap's cell height: the text stays inside the cell it is given, and heights
// beyond any texture (from a scene file) are drawn without arithmetic overflowing.
#include "viewer/textdraw.h"

#include <gtest/gtest.h>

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

}  // namespace
