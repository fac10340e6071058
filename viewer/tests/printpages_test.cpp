// The page arithmetic of printing a panorama: how many pages, and which columns of the
// image each page shows.
#include <gtest/gtest.h>

#include "viewer/printpages.h"

namespace {

TEST(PrintLayout, PagesCoverTheImageAndNoMore) {
  struct Case {
    const char* what;
    int64_t width, height, pageWidth, pageHeight;
    int64_t slice;
    int pages;
  } cases[] = {
      {"a 4000 x 500 panorama on 2400 x 3300", 4000, 500, 2400, 3300, 363, 12},
      {"slices that divide the width: no blank page", 4000, 1000, 1000, 1000, 1000, 4},
      {"one page wider than the image", 300, 500, 2400, 3300, 363, 1},
      {"an image 1 pixel high: slices of at least 1", 7, 1, 2400, 3300, 1, 7},
      {"a wide printer and a wide image in 64 bits", 3000000000LL, 2000000, 9600, 9600, 2000000, 1500},
      {"no image", 0, 500, 2400, 3300, 0, 0},
      {"no page", 4000, 500, 0, 3300, 0, 0},
  };
  for (const Case& c : cases) {
    const PrintLayout layout = printLayout(c.width, c.height, c.pageWidth, c.pageHeight);
    EXPECT_EQ(layout.sliceWidth, c.slice) << c.what;
    EXPECT_EQ(layout.pages, c.pages) << c.what;
  }
}

TEST(PrintLayout, EachPageShowsItsSliceAndTheLastIsClipped) {
  const PrintLayout layout = printLayout(4000, 500, 2400, 3300);
  struct Case {
    int page;
    PrintSlice slice;
  } cases[] = {{1, {0, 363}}, {2, {363, 726}}, {11, {3630, 3993}}, {12, {3993, 4000}}, {13, {0, 0}}, {0, {0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(printSlice(layout, c.page, 4000), c.slice) << "page " << c.page;
}

TEST(PrintLayout, TheImageBufferMustHoldEveryPixel) {
  EXPECT_TRUE(printImageFits(4000, 500, 4000ull * 500 * 3));
  EXPECT_FALSE(printImageFits(4000, 500, 4000ull * 500 * 3 - 1));
  EXPECT_FALSE(printImageFits(0, 500, 1000));
  EXPECT_FALSE(printImageFits(INT64_MAX, INT64_MAX, UINT64_MAX));
}

}  // namespace
