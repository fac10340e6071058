#pragma once
// A scanned page as a packed device-independent bitmap in a movable memory block: the
// 40-byte information header, the colour table and the rows, bottom row first, each
// padded to four bytes. Grey pages become 8-bit images with 256 grey entries, colour
// pages 24-bit (blue, green, red), line art 1-bit with SANE's "1 is black" kept in
// the colour table (entry 0 white, entry 1 black); 16-bit samples are reduced to 8.
#include <cstdint>

#include "platform/sane/pagereader.h"
#include "platform/sane/twaintypes.h"

namespace lv::sane {

#pragma pack(push, 2)
struct BitmapInfoHeader {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(BitmapInfoHeader) == 40);

// Bits per pixel of the bitmap a page becomes: 1, 8 or 24; 0 when it cannot be one.
int pageBitCount(const ScannedPage& page);
// The block (a handle for globalLock) holding the page's bitmap; 0 when the page has
// no pixels, has a form no bitmap takes, or would be past the size limit.
uint32_t makePageDib(const ScannedPage& page, double resolution);
// The image information of a page with known parameters.
TW_IMAGEINFO pageImageInfo(const ScannedPage& page, double resolution);

}  // namespace lv::sane
