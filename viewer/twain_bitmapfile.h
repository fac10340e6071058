#pragma once
// Writing a packed bitmap (information header, colour table, pixels in one block) as
// a ".bmp" file. The layout is measured from the header as it is: its own size
// (biSize), the colour table (biClrUsed entries, or the whole table of 2^bitcount
// entries when that is 0 for 8 bits or fewer), the image size (biSizeImage, or
// stride x height when that is 0); a header whose parts do not fit the block is
// refused.
#include <cstddef>
#include <cstdint>
#include <string>

struct PackedBitmapLayout {
  uint64_t headerBytes = 0;
  uint64_t tableBytes = 0;
  uint64_t imageBytes = 0;
  bool valid = false;
  uint64_t pixelOffset() const { return 14 + headerBytes + tableBytes; }
  uint64_t fileSize() const { return pixelOffset() + imageBytes; }
};

PackedBitmapLayout measurePackedBitmap(const void* block, size_t blockSize);

// Writes the file: the 14-byte file header, then header, table and pixels from the
// block. The file is created in place of whatever name was there without following a
// link, written under a temporary name in the same folder and renamed over the name
// only when complete. False (and no file of that name left half-written) on failure.
bool writePackedBitmapFile(const std::string& path, const void* block, const PackedBitmapLayout& layout);
