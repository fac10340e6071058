/*
 * Turns a packed bitmap held in memory into a ".bmp" file in two steps. The header is measured
 * first, and the resulting layout decides whether the block is written at all and where its table
 * and pixels begin. The write then goes to a temporary name and takes the real name only after
 * every byte is out and the descriptor has closed without error.
 */
#include "viewer/twain_bitmapfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tempdir.h"

namespace {

// Copies the value out byte by byte, so the block needs no particular alignment.
template <class T>
T field(const void* block, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
  return value;
}

void put16(uint8_t* to, uint16_t v) { std::memcpy(to, &v, 2); }
void put32(uint8_t* to, uint32_t v) { std::memcpy(to, &v, 4); }

// A write may take fewer bytes than asked, so the loop advances by what was accepted and repeats a
// call interrupted by a signal. Each request is capped at 1 GiB.
bool writeAll(int fd, const void* data, uint64_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size > (1u << 30) ? (1u << 30) : size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<uint64_t>(n);
  }
  return true;
}

// Whatever has the name and is not a regular file is not written through: a link is
// removed (the new file takes its place), anything else refuses the write.
bool clearName(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISLNK(st.st_mode)) return unlink(path.c_str()) == 0;
  return S_ISREG(st.st_mode);
}

}  // namespace

PackedBitmapLayout measurePackedBitmap(const void* block, size_t blockSize) {
  PackedBitmapLayout layout;
  if (!block || blockSize < 40) return layout;
  const uint32_t headerSize = field<uint32_t>(block, 0);
  const int32_t width = field<int32_t>(block, 4);
  const int32_t height = field<int32_t>(block, 8);
  const uint16_t bitCount = field<uint16_t>(block, 14);
  const uint32_t compression = field<uint32_t>(block, 16);
  const uint32_t sizeImage = field<uint32_t>(block, 20);
  const uint32_t colorsUsed = field<uint32_t>(block, 32);
  if (headerSize < 40 || headerSize > blockSize || width <= 0 || height == 0) return layout;
  uint64_t entries = colorsUsed;
  // With 8 bits and no count given, 256 entries make a table of 1024 bytes.
  if (entries == 0 && bitCount <= 8) entries = uint64_t{1} << bitCount;
  layout.headerBytes = headerSize;
  layout.tableBytes = entries * 4;
  // Three colour masks follow a plain 40-byte header of a bit-field bitmap.
  if (compression == 3 && headerSize == 40) layout.tableBytes += 12;
  if (sizeImage != 0) {
    layout.imageBytes = sizeImage;
  } else {
    // Only an uncompressed bitmap may leave its size to be computed.
    if (compression != 0 && compression != 3) return layout;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which take 8 words
    // or 32 bytes.
    uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap. It is widened before the sign change because the
    // lowest 32-bit value has no positive counterpart.
    uint64_t rows = height < 0 ? uint64_t(-int64_t{height}) : uint64_t(height);
    layout.imageBytes = stride * rows;
  }
  // The file header stores its size in 32 bits, so a larger file is refused.
  layout.valid = layout.headerBytes + layout.tableBytes + layout.imageBytes <= blockSize &&
                 layout.fileSize() <= UINT32_MAX;
  return layout;
}

bool writePackedBitmapFile(const std::string& path, const void* block, const PackedBitmapLayout& layout) {
  if (!layout.valid || !clearName(path)) return false;
  lv::ReplaceFile replace(path);
  if (replace.tempPath().empty() || replace.tempPath() == path) return false;
  // Without O_CREAT the temporary file has to exist already; O_TRUNC empties it.
  int fd = open(replace.tempPath().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t fileHeader[14] = {'B', 'M'};
  put32(fileHeader + 2, static_cast<uint32_t>(layout.fileSize()));
  put16(fileHeader + 6, 0);
  put16(fileHeader + 8, 0);
  put32(fileHeader + 10, static_cast<uint32_t>(layout.pixelOffset()));
  const auto* bytes = static_cast<const uint8_t*>(block);
  bool ok = writeAll(fd, fileHeader, sizeof fileHeader) &&
            writeAll(fd, bytes, layout.headerBytes + layout.tableBytes) &&
            writeAll(fd, bytes + layout.headerBytes + layout.tableBytes, layout.imageBytes);
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write.
  ok = (close(fd) == 0) && ok;
  return ok && replace.commit();
}
