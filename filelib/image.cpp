// CImage: loading, saving, buffer ownership and the size limit applied after reading.
#include "filelib/image.h"

#include <cstdlib>

#include "filelib/imageformats.h"
#include "filelib/vfile.h"

CImage::~CImage() { Reset(); }

// The codec goes first: its destructor frees the buffers it owns and nulls their pointers, leaving
// the loop only what the record owns.
void CImage::Reset() {
  delete codec;
  codec = nullptr;
  for (int32_t which : {kOwnPixels, kOwnPalette, kOwnExtra}) ReleaseBuffer(which);
  bytesPerPixel = width = height = 0;
  resolution = 0.0f;
  palette = pixels = extra = nullptr;
  stream = nullptr;
  quality = 100;
  frameCount = 1;
  recordOwns_ = 0;
}

uint64_t CImage::PixelBytes() const {
  // Widened before multiplying: 50000 x 50000 x 3 is 7,500,000,000, more than 32 bits hold. The 0
  // for an empty image makes the allocation fail.
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0) return 0;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * static_cast<uint64_t>(bytesPerPixel);
}

uint8_t*& CImage::bufferField(int32_t which) {
  if (which == kOwnPixels) return pixels;
  if (which == kOwnPalette) return palette;
  return extra;
}

bool CImage::OwnsBuffer(int32_t which) const {
  return (recordOwns_ & which) || (codec && (codec->ownership & which));
}

// Clears the bit in both owners, since one left behind would make the codec's destructor free
// whatever the field points at later. A borrowed buffer is only forgotten.
void CImage::ReleaseBuffer(int32_t which) {
  uint8_t*& field = bufferField(which);
  if (OwnsBuffer(which)) std::free(field);
  field = nullptr;
  recordOwns_ &= ~which;
  if (codec) codec->ownership &= ~which;
}

// The old buffer is freed before the new one is stored, so the buffer passed must not be the one
// already owned.
void CImage::AdoptBuffer(int32_t which, uint8_t* buffer) {
  ReleaseBuffer(which);
  bufferField(which) = buffer;
  if (!buffer) return;
  if (codec)
    codec->ownership |= which;
  else
    recordOwns_ |= which;
}

void CImage::LendBuffer(int32_t which, uint8_t* buffer) {
  ReleaseBuffer(which);
  bufferField(which) = buffer;
}

void CImage::DisownBuffers() {
  recordOwns_ = 0;
  if (codec) codec->ownership &= ~kOwnBuffers;
}

bool CImage::CreateCodec(int32_t type, CVFile* file, int32_t own) {
  delete codec;
  codec = nullptr;
  const ImageFormat* format = FindImageFormat(type);
  if (!format) {
    stream = nullptr;
    return false;
  }
  // Set before make, because the CImageCodec constructor copies the image's stream.
  stream = file;
  codec = format->make(*this);
  if (own) codec->ownership |= kOwnStream;
  return true;
}

int32_t CImage::Open(const std::string& path) {
  Reset();
  // After Reset there is no depth or frame count to go by, so a name without a known extension is
  // typed by content below.
  int32_t named = TypeFromName(path);
  const ImageFormat* format = FindImageFormat(named);
  if (format && format->streamUse == StreamUse::None) return CreateCodec(named, nullptr, 0) ? 1 : 0;
  if (format && format->streamUse != StreamUse::ByContent) return CreateCodec(named, new CVFile(path), 1) ? 1 : 0;
  auto* file = new CVFile();
  if (!file->Open(path, CVFile::modeRead) || !CreateCodec(TypeFromContent(*file), file, 1)) {
    delete file;
    return 0;
  }
  return 1;
}

int32_t CImage::Load(const std::string& path) {
  if (!Open(path)) return 0;
  return LimitSize(codec->Read());
}

int32_t CImage::Load(CVFile& file) {
  Reset();
  if (!CreateCodec(TypeFromContent(file), &file, 0)) return 0;
  return LimitSize(codec->Read());
}

int32_t CImage::LoadInfo(const std::string& path) {
  if (!Open(path)) return 0;
  return LimitSize(codec->ReadInfo());
}

int32_t CImage::Save(const std::string& path) { return Save(new CVFile(path), 1); }

int32_t CImage::Save(CVFile* file, int32_t own) {
  int32_t type = TypeFromName(file->GetPath());
  const ImageFormat* format = FindImageFormat(type);
  if (!format || format->streamUse == StreamUse::None) {
    if (own) delete file;
    return 0;
  }
  // The old codec frees none of the buffers being saved; it still closes a stream it
  // owns, unless that is the very file being saved to.
  int32_t inherited = -1;
  if (codec) {
    inherited = codec->ownership & kOwnBuffers;
    bool sameFile = codec->stream == file;
    // Saving to the file the old codec owns passes on the duty to close it; clearing all the old
    // bits keeps its destructor from deleting the file.
    if (sameFile && (codec->ownership & kOwnStream)) own = 1;
    codec->ownership &= sameFile ? 0 : kOwnStream;
    delete codec;
    codec = nullptr;
  }
  if (format->streamUse != StreamUse::PathOnly && !file->Open(CVFile::modeWriter)) {
    if (own) delete file;
    stream = nullptr;
    return 0;
  }
  CreateCodec(type, file, own);
  // The constructor claims only null buffers, so the old codec's bits are put back; otherwise the
  // saved pixels would have no owner.
  if (inherited >= 0) codec->ownership = inherited | (own ? kOwnStream : 0);
  int32_t written = codec->Write();
  if (own) {
    // The file is complete when Save returns; a failed write never replaces the old file.
    if (written)
      written = file->Close() ? written : 0;
    else
      file->Discard();
  }
  return written;
}

// Brings the smaller side down to the limit and scales the other, rounding down: with a limit of
// 4096, 8192 x 6144 becomes 5461 x 4096.
int32_t CImage::LimitSize(int32_t status) {
  if (!status) return status;
  int64_t limit = MaxImageSide();
  int64_t smaller = width < height ? width : height;
  if (smaller <= limit) return status;
  int64_t newWidth = width <= height ? limit : static_cast<int64_t>(width) * limit / height;
  int64_t newHeight = width <= height ? static_cast<int64_t>(height) * limit / width : limit;
  // After a header-only read there is nothing to resample, so only the size changes and LoadInfo
  // reports the limited size, as Load does.
  if (!pixels) {
    width = static_cast<int32_t>(newWidth);
    height = static_cast<int32_t>(newHeight);
    return status;
  }
  CImage shrunk;
  shrunk.width = static_cast<int32_t>(newWidth);
  shrunk.height = static_cast<int32_t>(newHeight);
  shrunk.bytesPerPixel = bytesPerPixel;
  shrunk.palette = palette;  // borrowed: the palette stays this image's
  if (!shrunk.Convert(*this, kConvertBoxAverage)) return 0;
  uint8_t* resampled = shrunk.pixels;
  // Both pointers are dropped before shrunk is destroyed: the palette is this image's, and the
  // pixels pass to it in the next step, which frees the full-size buffer when owned.
  shrunk.DisownBuffers();
  shrunk.pixels = shrunk.palette = nullptr;
  AdoptBuffer(kOwnPixels, resampled);
  width = static_cast<int32_t>(newWidth);
  height = static_cast<int32_t>(newHeight);
  return status;
}
