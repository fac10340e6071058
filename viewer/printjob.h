#pragma once
// One print job of the view: the panorama module is asked for its image with a
// WM_COMMAND offered to the streams (57606 while preparing, 57607 to print, 57609 for
// the preview; lParam points at the slot for the image's handle), the image is checked,
// and the pages are laid out. The module owns the image; the job only reads it.
#include <cstdint>

#include "viewer/printpages.h"

class CImage;
class QXRManager;

// The module's answer to WM_COMMAND id, or null.
const CImage* askModuleForImage(QXRManager& bus, int id);

class PrintJob {
 public:
  enum class Result { Ok, NoImage, NoPrinter };

  explicit PrintJob(QXRManager& bus) : bus_(bus) {}

  // Preparing, before any print dialog: the image's size from the module (57606); a
  // missing image or one with a zero side, or no default printer, cancels (the module
  // has said why when it has no images).
  Result Check(bool haveDefaultPrinter);
  // Lays the checked image out for the printer's page in pixels (HORZRES x VERTRES);
  // false (no pages) without a checked image or page.
  bool Layout(int64_t pageWidth, int64_t pageHeight);
  // Check, then Layout.
  Result Prepare(bool haveDefaultPrinter, int64_t pageWidth, int64_t pageHeight);
  // Before the first page: the image to print (57607, or 57609 in preview); false, and
  // printing is cancelled, without one, when its buffer cannot hold width x height
  // pixels of 3 bytes, or, when printing, when it is not of the prepared size (the
  // preview's image is smaller: its pages show the same parts of it).
  bool Fetch(bool preview);

  int pages() const { return layout_.pages; }
  const PrintLayout& layout() const { return layout_; }
  const CImage* image() const { return image_; }
  // The columns of the fetched image that page shows (1 = the first).
  PrintSlice slice(int page) const;
  // Where that slice goes on a page of pageWidth x pageHeight pixels.
  SlicePlacement placement(int page, int64_t pageWidth, int64_t pageHeight) const;

 private:
  QXRManager& bus_;
  PrintLayout layout_;
  int64_t width_ = 0, height_ = 0;
  const CImage* image_ = nullptr;
};
