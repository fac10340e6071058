/*
 * Carries a print or preview job from the first request for an image to the columns and size drawn
 * on each page. Check and Layout come first and fix the size the pages are cut from; Fetch then
 * asks again, for the image that is drawn. The layout stays in the size found by Check, and slice
 * converts it to the fetched image.
 */
#include "viewer/printjob.h"

#include "bus.h"
#include "core/trace.h"
#include "filelib/image.h"
#include "platform/handles.h"

const CImage* askModuleForImage(QXRManager& bus, int id) {
  int32_t slot = 0;
  lv::MSG message{};
  message.message = lv::WM_COMMAND;
  message.wParam = static_cast<uintptr_t>(id);
  message.lParam = reinterpret_cast<intptr_t>(&slot);
  bus.systemMessage(&message);
  // The slot still holds 0 when nothing filled in a handle, which counts as no image.
  if (slot == 0) return nullptr;
  return lv::resolveHandle<CImage>(static_cast<uint32_t>(slot), LV_HANDLE_IMAGE);
}

PrintJob::Result PrintJob::Check(bool haveDefaultPrinter) {
  traceLog("CView::On%s\n", "PreparePrinting");
  // Clearing the earlier job first means a failed check leaves zero sizes, for which Layout yields
  // no pages.
  image_ = nullptr;
  layout_ = PrintLayout();
  width_ = height_ = 0;
  const CImage* image = askModuleForImage(bus_, 57606);
  if (!image || image->width <= 0 || image->height <= 0) return Result::NoImage;
  if (!haveDefaultPrinter) return Result::NoPrinter;
  width_ = image->width;
  height_ = image->height;
  return Result::Ok;
}

bool PrintJob::Layout(int64_t pageWidth, int64_t pageHeight) {
  layout_ = printLayout(width_, height_, pageWidth, pageHeight);
  return layout_.pages > 0;
}

PrintJob::Result PrintJob::Prepare(bool haveDefaultPrinter, int64_t pageWidth, int64_t pageHeight) {
  const Result checked = Check(haveDefaultPrinter);
  if (checked != Result::Ok) return checked;
  return Layout(pageWidth, pageHeight) ? Result::Ok : Result::NoImage;
}

bool PrintJob::Fetch(bool preview) {
  const CImage* image = askModuleForImage(bus_, preview ? 57609 : 57607);
  image_ = nullptr;
  if (!image || !image->pixels || image->bytesPerPixel != 3) return false;
  // The preview's image is composed smaller than the one the pages were laid out for;
  // the image to print has that size.
  if (!preview && (image->width != width_ || image->height != height_)) return false;
  if (!printImageFits(image->width, image->height, image->PixelBytes())) return false;
  image_ = image;
  return true;
}

PrintSlice PrintJob::slice(int page) const {
  const PrintSlice laidOut = printSlice(layout_, page, width_);
  // With pages laid out over 1000 columns and a fetched image of 250, columns 200 to 400 become 50
  // to 100.
  return image_ ? scaledSlice(laidOut, width_, image_->width) : laidOut;
}

SlicePlacement PrintJob::placement(int page, int64_t pageWidth, int64_t pageHeight) const {
  if (!image_) return SlicePlacement{};
  return placeSlice(layout_, width_, slice(page), image_->width, image_->height, pageWidth, pageHeight);
}
