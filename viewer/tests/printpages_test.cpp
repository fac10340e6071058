// The page arithmetic of printing a panorama: how many pages, and which columns of the
// image each page shows.
#include <gtest/gtest.h>

#include <vector>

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

TEST(PrintLayout, ASmallerImageShowsTheSamePartsOnEachPage) {
  struct Case {
    const char* what;
    PrintSlice slice;
    int64_t from, to;
    PrintSlice scaled;
  } cases[] = {
      {"the same size", {363, 726}, 4000, 4000, {363, 726}},
      {"half the size", {363, 726}, 4000, 2000, {181, 363}},
      {"the clipped last page", {3993, 4000}, 4000, 2000, {1996, 2000}},
      {"a preview of 2048 columns", {3993, 4000}, 4000, 2048, {2044, 2048}},
      {"larger", {0, 363}, 4000, 8000, {0, 726}},
      {"widths in 64 bits", {1500000000LL, 3000000000LL}, 3000000000LL, 4000000000LL, {2000000000LL, 4000000000LL}},
      {"no image", {0, 363}, 4000, 0, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(scaledSlice(c.slice, c.from, c.to), c.scaled) << c.what;
  // Neighbouring pages meet: no column is lost or shown twice.
  const PrintLayout layout = printLayout(4000, 1000, 2400, 3300);
  int64_t right = 0;
  for (int page = 1; page <= layout.pages; ++page) {
    const PrintSlice s = scaledSlice(printSlice(layout, page, 4000), 4000, 2048);
    EXPECT_EQ(s.left, right) << "page " << page;
    right = s.right;
  }
  EXPECT_EQ(right, 2048);
}

// Every slice is drawn at one scale across and down; the last, narrower one keeps the
// scale of the others (the rest of its page stays blank) instead of being stretched
// over the page's width.
TEST(PrintLayout, EverySliceKeepsOneScaleInBothDirections) {
  struct Case {
    const char* what;
    int64_t width, height;    // the image the pages were laid out for
    int page;
    int64_t drawnWidth, drawnHeight;  // the image drawn from
    double scale;
    int64_t pageColumns, pageRows;
  } cases[] = {
      {"a whole slice: as high as the page", 4000, 500, 1, 4000, 500, 6.6, 2396, 3300},
      {"the last slice of 7 columns", 4000, 500, 12, 4000, 500, 6.6, 46, 3300},
      {"the preview's image, half the size", 4000, 500, 12, 2000, 250, 13.2, 53, 3300},
      {"an image 1 pixel high: as wide as the page", 7, 1, 3, 7, 1, 2400, 2400, 2400},
  };
  for (const Case& c : cases) {
    const PrintLayout layout = printLayout(c.width, c.height, 2400, 3300);
    const PrintSlice slice = scaledSlice(printSlice(layout, c.page, c.width), c.width, c.drawnWidth);
    const SlicePlacement p = placeSlice(layout, c.width, slice, c.drawnWidth, c.drawnHeight, 2400, 3300);
    EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.what;
    EXPECT_EQ(p.width, c.pageColumns) << c.what;
    EXPECT_EQ(p.height, c.pageRows) << c.what;
    EXPECT_LE(p.width, 2400) << c.what;
  }
  const PrintLayout layout = printLayout(4000, 500, 2400, 3300);
  EXPECT_EQ(placeSlice(layout, 4000, PrintSlice{}, 4000, 500, 2400, 3300).scale, 0) << "an empty slice";
  EXPECT_EQ(placeSlice(layout, 4000, printSlice(layout, 1, 4000), 4000, 500, 0, 3300).scale, 0) << "no page";
}

TEST(PrintLayout, TheImageBufferMustHoldEveryPixel) {
  EXPECT_TRUE(printImageFits(4000, 500, 4000ull * 500 * 3));
  EXPECT_FALSE(printImageFits(4000, 500, 4000ull * 500 * 3 - 1));
  EXPECT_FALSE(printImageFits(0, 500, 1000));
  EXPECT_FALSE(printImageFits(INT64_MAX, INT64_MAX, UINT64_MAX));
}

}  // namespace

// The print job against a module stand-in that lends its image through a handle.
#include "bus.h"
#include "filelib/image.h"
#include "platform/handles.h"
#include "viewer/printjob.h"

namespace {

class PrintingModule : public QXRClient {
 public:
  PrintingModule() { handle = lvHandleCreate(&image, LV_HANDLE_IMAGE); }
  ~PrintingModule() override { lvHandleRelease(handle, LV_HANDLE_IMAGE); }
  int systemMessage(MSG* m) override {
    if (m->message != lv::WM_COMMAND || !m->lParam) return 0;
    asked.push_back(static_cast<int>(m->wParam));
    if (answer) *reinterpret_cast<int32_t*>(m->lParam) = static_cast<int32_t>(handle);
    return 0;
  }
  CImage image;
  uint32_t handle = 0;
  bool answer = true;
  std::vector<int> asked;
};

class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.addStream("MAIN", &module, "X");
    module.image.width = 4000, module.image.height = 500, module.image.bytesPerPixel = 3;
    pixels.assign(4000u * 500 * 3, 0);
    module.image.pixels = pixels.data();
  }
  void TearDown() override {
    module.image.pixels = nullptr;
    bus.deleteStream(&module);
  }
  QXRManager bus;
  PrintingModule module;
  std::vector<uint8_t> pixels;
};

TEST_F(PrintJobTest, TwelvePagesOfTheModulesPanorama) {
  PrintJob job(bus);
  ASSERT_EQ(job.Prepare(true, 2400, 3300), PrintJob::Result::Ok);
  EXPECT_EQ(job.pages(), 12);
  ASSERT_TRUE(job.Fetch(true));
  EXPECT_EQ(module.asked, (std::vector<int>{57606, 57609}));
  EXPECT_EQ(job.slice(12), (PrintSlice{3993, 4000}));
  ASSERT_TRUE(job.Fetch(false));
  EXPECT_EQ(module.asked.back(), 57607);
}

// The module is asked for its image once, before any print dialog; laying the pages
// out for the printer's page afterwards asks nothing more.
TEST_F(PrintJobTest, TheImageIsCheckedBeforeThePagesAreLaidOut) {
  PrintJob job(bus);
  EXPECT_FALSE(job.Layout(2400, 3300)) << "nothing checked yet";
  ASSERT_EQ(job.Check(true), PrintJob::Result::Ok);
  EXPECT_EQ(module.asked, (std::vector<int>{57606}));
  PrintJob copy = job;  // the printouts of a preview each take the checked job
  ASSERT_TRUE(copy.Layout(2400, 3300));
  EXPECT_EQ(copy.pages(), 12);
  EXPECT_EQ(module.asked, (std::vector<int>{57606}));
  ASSERT_TRUE(copy.Fetch(false));
  EXPECT_EQ(copy.placement(12, 2400, 3300).width, 46) << "the last 7 columns at the scale of the others";
  module.answer = false;
  PrintJob none(bus);
  EXPECT_EQ(none.Check(true), PrintJob::Result::NoImage);
  EXPECT_FALSE(none.Layout(2400, 3300));
}

// The module composes its preview (57609) smaller than the image of 57606: the pages
// stay as prepared and show the same parts of the smaller image.
TEST_F(PrintJobTest, ThePreviewsSmallerImageFillsThePreparedPages) {
  PrintJob job(bus);
  ASSERT_EQ(job.Prepare(true, 2400, 3300), PrintJob::Result::Ok);
  module.image.width = 2000, module.image.height = 250;
  ASSERT_TRUE(job.Fetch(true));
  EXPECT_EQ(job.pages(), 12);
  EXPECT_EQ(job.slice(1), (PrintSlice{0, 181}));
  EXPECT_EQ(job.slice(12), (PrintSlice{1996, 2000}));
  // Printing itself takes only the prepared size.
  EXPECT_FALSE(job.Fetch(false));
}

TEST_F(PrintJobTest, WhatCancelsPrinting) {
  struct Case {
    const char* what;
    bool answer, printer;
    int width, height, bytesPerPixel;
    PrintJob::Result prepared;
    bool fetched;
  } cases[] = {
      {"no image", false, true, 4000, 500, 3, PrintJob::Result::NoImage, false},
      {"an image without height", true, true, 4000, 0, 3, PrintJob::Result::NoImage, false},
      {"no default printer", true, false, 4000, 500, 3, PrintJob::Result::NoPrinter, false},
      {"a buffer of one byte a pixel", true, true, 4000, 500, 1, PrintJob::Result::Ok, false},
  };
  for (const Case& c : cases) {
    module.answer = c.answer;
    module.image.width = c.width, module.image.height = c.height, module.image.bytesPerPixel = c.bytesPerPixel;
    PrintJob job(bus);
    EXPECT_EQ(job.Prepare(c.printer, 2400, 3300), c.prepared) << c.what;
    if (c.prepared == PrintJob::Result::Ok) {
      EXPECT_EQ(job.Fetch(false), c.fetched) << c.what;
    }
  }
  // An image that changed its size between preparing and printing is not printed.
  module.answer = true;
  module.image.width = 4000, module.image.height = 500, module.image.bytesPerPixel = 3;
  PrintJob job(bus);
  ASSERT_EQ(job.Prepare(true, 2400, 3300), PrintJob::Result::Ok);
  module.image.width = 8000;
  EXPECT_FALSE(job.Fetch(false));
}

}  // namespace
