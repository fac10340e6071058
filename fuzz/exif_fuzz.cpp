// The EXIF reader: an APP1 segment's bytes (the length bytes first) turned into the
// report, a lookup by name and the shooting time, as the image dialog and the grouping
// of a wildcard set use them.
#include <cstddef>
#include <cstdint>

#include "panorama/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;  // the reader is always given the segment's length bytes
  auto exif = exifCreate(data, size);
  if (!exif || !exif->parse()) return 0;
  exif->parse();  // a second parse returns at once
  if (const char* date = exif->value("Date")) exifTimeToSeconds(date);
  exif->value("Comment");
  exif->value("");
  return 0;
}
