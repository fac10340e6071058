#pragma once
// How a panorama is laid onto printed pages: every page shows a slice of the image as
// wide as the page's shape allows at the image's full height, scaled onto the page
// alike in both directions.
// Integer arithmetic in 64 bits, as a printer's pixels and a panorama's width multiply.
#include <cstdint>

struct PrintLayout {
  int64_t sliceWidth = 0;  // image pixels per page, at least 1
  int pages = 0;
};

// The layout for an image of width x height on a page of pageWidth x pageHeight printer
// pixels (HORZRES, VERTRES): slices of pageWidth x height / pageHeight pixels (at least
// one), as many pages as it takes to cover the width and no more. No pages when a side
// is not positive.
PrintLayout printLayout(int64_t width, int64_t height, int64_t pageWidth, int64_t pageHeight);

// The image columns [left, right) of page (1 = the first), the last clipped to the image;
// an empty slice for a page beyond the layout.
struct PrintSlice {
  int64_t left = 0, right = 0;
  bool operator==(const PrintSlice&) const = default;
};
PrintSlice printSlice(const PrintLayout& layout, int page, int64_t width);

// The same columns in an image of toWidth columns that shows the whole panorama at
// another size (the module composes its preview smaller than the image the pages were
// laid out for): the bounds scaled in proportion, so neighbouring pages still meet.
PrintSlice scaledSlice(const PrintSlice& slice, int64_t fromWidth, int64_t toWidth);

// How a page's slice is drawn: at one scale across and down, the largest at which a
// whole slice (layout.sliceWidth columns of the image the pages were laid out for, at
// its full height) fits the page. The last page's narrower slice keeps that scale and
// leaves the rest of its page blank, so no page is stretched more one way than the
// other. imageWidth x imageHeight is the image drawn from (the preview's is smaller
// than the laid-out width); the drawn size is in page pixels, from the top left corner.
struct SlicePlacement {
  double scale = 0;  // page pixels per image pixel, both directions
  int64_t width = 0, height = 0;
};
SlicePlacement placeSlice(const PrintLayout& layout, int64_t laidOutWidth, const PrintSlice& slice,
                          int64_t imageWidth, int64_t imageHeight, int64_t pageWidth, int64_t pageHeight);

// An image buffer of that many bytes holds width x height pixels of 3 bytes.
bool printImageFits(int64_t width, int64_t height, uint64_t bytes);
