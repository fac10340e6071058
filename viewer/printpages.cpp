/*
 * Cuts an image into page-sized column ranges and works out how large each is drawn. The slice
 * width and page count from printLayout feed printSlice; scaledSlice carries the bounds over to an
 * image of another width, and placeSlice turns the result into a drawn size. Bad sizes or page
 * numbers give empty results rather than errors.
 */
#include "viewer/printpages.h"

#include <algorithm>
#include <cmath>
#include <limits>

PrintLayout printLayout(int64_t width, int64_t height, int64_t pageWidth, int64_t pageHeight) {
  PrintLayout layout;
  if (width <= 0 || height <= 0 || pageWidth <= 0 || pageHeight <= 0) return layout;
  // A low image on a tall page would give slices of 0 pixels (and pages without end).
  layout.sliceWidth = std::max<int64_t>(1, pageWidth * height / pageHeight);
  // Rounds up so that a remainder gets its own page: at height 300 on a 2000 x 3000 page a slice
  // is 200 columns, so 1000 columns take 5 pages and 1001 take 6.
  const int64_t pages = (width + layout.sliceWidth - 1) / layout.sliceWidth;
  layout.pages = static_cast<int>(std::min<int64_t>(pages, std::numeric_limits<int>::max()));
  return layout;
}

PrintSlice printSlice(const PrintLayout& layout, int page, int64_t width) {
  if (page < 1 || page > layout.pages) return PrintSlice{};
  const int64_t left = static_cast<int64_t>(page - 1) * layout.sliceWidth;
  return PrintSlice{left, std::min(width, left + layout.sliceWidth)};
}

PrintSlice scaledSlice(const PrintSlice& slice, int64_t fromWidth, int64_t toWidth) {
  if (fromWidth <= 0 || toWidth <= 0) return PrintSlice{};
  if (fromWidth == toWidth) return slice;
  // In 128 bits: a printer's columns times a panorama's width can leave 64.
  const auto scale = [&](int64_t x) {
    // Neighbouring pages pass the same bound and truncate it alike, so no gap or overlap arises
    // between them.
    const auto scaled = static_cast<__int128>(std::clamp<int64_t>(x, 0, fromWidth)) * toWidth / fromWidth;
    return static_cast<int64_t>(scaled);
  };
  return PrintSlice{scale(slice.left), scale(slice.right)};
}

SlicePlacement placeSlice(const PrintLayout& layout, int64_t laidOutWidth, const PrintSlice& slice,
                          int64_t imageWidth, int64_t imageHeight, int64_t pageWidth, int64_t pageHeight) {
  SlicePlacement placement;
  if (layout.sliceWidth <= 0 || laidOutWidth <= 0 || imageWidth <= 0 || imageHeight <= 0 || pageWidth <= 0 ||
      pageHeight <= 0 || slice.right <= slice.left)
    return placement;
  // A whole slice in the drawn image's columns (fractional when that image is smaller).
  const double wholeSlice = static_cast<double>(layout.sliceWidth) * imageWidth / laidOutWidth;
  // The tighter direction decides; the slice width was truncated or raised to 1, so the two ratios
  // can differ.
  placement.scale = std::min(pageWidth / wholeSlice, static_cast<double>(pageHeight) / imageHeight);
  const auto onPage = [&](int64_t pixels, int64_t page) {
    return std::clamp<int64_t>(std::llround(pixels * placement.scale), 1, page);
  };
  placement.width = onPage(slice.right - slice.left, pageWidth);
  placement.height = onPage(imageHeight, pageHeight);
  return placement;
}

bool printImageFits(int64_t width, int64_t height, uint64_t bytes) {
  if (width <= 0 || height <= 0) return false;
  const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
  // Dividing the limit detects overflow before the product is formed; h is not zero here.
  if (w > std::numeric_limits<uint64_t>::max() / 3 / h) return false;
  return w * h * 3 <= bytes;
}
