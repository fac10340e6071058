// CImageCodec: the base of the codecs, its ownership rules and allocation helpers.
#include <cstdlib>
#include <cstring>

#include "filelib/image.h"
#include "filelib/vfile.h"

CImageCodec::CImageCodec(CImage& owner) : image(&owner), stream(owner.stream), ownership(0) {
  if (!owner.pixels) ownership |= kOwnPixels;
  if (!owner.palette) ownership |= kOwnPalette;
  if (!owner.extra) ownership |= kOwnExtra;
}

// Frees through the image's current pointers, not copies of its own, so whoever swaps a buffer
// behind the codec must also correct the ownership bits, and the image must outlive the codec.
CImageCodec::~CImageCodec() {
  if (ownership & kOwnPixels) {
    std::free(image->pixels);
    image->pixels = nullptr;
  }
  if (ownership & kOwnPalette) {
    std::free(image->palette);
    image->palette = nullptr;
  }
  if (ownership & kOwnExtra) {
    std::free(image->extra);
    image->extra = nullptr;
  }
  if (image->stream == stream) image->stream = nullptr;
  if (ownership & kOwnStream) delete stream;
  if (image->codec == this) image->codec = nullptr;
}

int32_t CImageCodec::Read() { return 0; }
int32_t CImageCodec::Write() { return 0; }
int32_t CImageCodec::ReadInfo() { return 0; }
int32_t CImageCodec::ReadFrame(int32_t) { return 0; }

void CImageCodec::AdoptPixels(uint8_t* buffer) { image->AdoptBuffer(kOwnPixels, buffer); }

uint8_t* CImageCodec::AllocatePixels() {
  // The old pixels go before the new ones are allocated, so that two owned buffers do not take up
  // memory together. Width, height and bytes per pixel must be set by now, as they give the size.
  image->ReleaseBuffer(kOwnPixels);
  if (image->pixelSource) {
    const uint64_t bytes = image->PixelBytes();
    // This path bypasses AllocateImageBuffer and so makes the size checks itself; a null goes on
    // to LendBuffer and leaves the image without pixels.
    uint8_t* lent = bytes == 0 || bytes > MaxImageBytes() ? nullptr : image->pixelSource(bytes);
    image->LendBuffer(kOwnPixels, lent);
    return lent;
  }
  uint8_t* buffer = AllocateImageBuffer(image->PixelBytes());
  image->AdoptBuffer(kOwnPixels, buffer);
  return buffer;
}

uint8_t* CImageCodec::AllocatePalette() {
  auto* buffer = static_cast<uint8_t*>(std::calloc(kPaletteBytes, 1));
  image->AdoptBuffer(kOwnPalette, buffer);
  return buffer;
}

uint8_t* CImageCodec::AllocateGreyPalette() {
  uint8_t* buffer = AllocatePalette();
  // Entry 200, for example, fills bytes 600 to 602 with 200.
  if (buffer)
    for (int i = 0; i < 256; ++i) std::memset(buffer + 3 * i, i, 3);
  return buffer;
}

void CImageCodec::SetExtra(uint8_t* buffer) { image->AdoptBuffer(kOwnExtra, buffer); }
