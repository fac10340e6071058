#include "filelib/tgacodec.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace lvcodec {
namespace {

constexpr int kHeaderSize = 18;
constexpr int kFooterSize = 26;
constexpr int kExtensionSize = 495;
constexpr char kSignature[] = "TRUEVISION-XFILE.";
constexpr char kSoftwareName[] = "PX7000 Image Manager";

struct TgaHeader {
  int idLength = 0;
  int colourMapType = 0;
  int imageType = 0;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
  int descriptor = 0;

  int alphaBits() const { return descriptor & 0x0F; }
  bool topFirst() const { return (descriptor & 0x20) != 0; }
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
  bool runLength() const { return imageType >= 9; }
  bool colourMapped() const { return imageType == 1 || imageType == 9; }
  bool grey() const { return imageType == 3 || imageType == 11; }
  bool trueColour() const { return imageType == 2 || imageType == 10; }
  int mapEntryBytes() const { return (mapEntryBits + 7) / 8; }
};

// The footer and extension area carry nothing the image needs, but a footer that names
// an extension area is followed to it, as version 2 readers do.
void examineFooter(ByteStream& in) {
  const int64_t length = in.length();
  if (length < kFooterSize + kHeaderSize) return;
  uint8_t footer[kFooterSize];
  if (!in.seekTo(length - kFooterSize) || !in.readExact(footer, kFooterSize)) return;
  if (std::memcmp(footer + 8, kSignature, 16) != 0) return;
  const uint32_t extension = getLe32(footer);
  if (extension != 0 && extension + int64_t{kExtensionSize} <= length - kFooterSize) {
    uint8_t area[kExtensionSize];
    if (in.seekTo(extension)) in.readExact(area, kExtensionSize);
  }
}

bool readHeader(ByteStream& in, TgaHeader& h) {
  examineFooter(in);
  uint8_t b[kHeaderSize];
  if (!in.seekTo(0) || !in.readExact(b, kHeaderSize)) return false;
  h.idLength = b[0];
  h.colourMapType = b[1];
  h.imageType = b[2];
  h.mapFirst = getLe16(b + 3);
  h.mapLength = getLe16(b + 5);
  h.mapEntryBits = b[7];
  // Unsigned, as the format has them and as the writer stores sides up to 65535: read
  // as signed, a panorama wider than 32767 pixels would not load again.
  h.width = getLe16(b + 12);
  h.height = getLe16(b + 14);
  h.depth = b[16];
  h.descriptor = b[17];
  return true;
}

// Bytes per pixel of the image record for a header, 0 for what is not supported.
int recordBytesPerPixel(const TgaHeader& h) {
  const int alpha = h.alphaBits();
  if (h.depth == 8 && (alpha == 0 || alpha == 1 || alpha == 8)) {
    if (h.colourMapped()) {
      if (h.colourMapType != 1) return 0;  // indices without a map to look them up in
      if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
          h.mapEntryBits != 32)
        return 0;
      return h.mapEntryBits == 32 ? 4 : 1;
    }
    return h.grey() ? 3 : 0;
  }
  if (!h.trueColour()) return 0;
  if (h.depth == 16 && (alpha == 0 || alpha == 1)) return 4;
  if (h.depth == 24) return 3;
  if (h.depth == 32) return 4;
  return 0;
}

void expand16(uint16_t v, bool withAlpha, uint8_t* rgba) {
  rgba[0] = static_cast<uint8_t>((v >> 7) & 0xF8);
  rgba[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
  rgba[2] = static_cast<uint8_t>((v << 3) & 0xF8);
  rgba[3] = !withAlpha || (v & 0x8000) ? 255 : 0;
}

// Reads the colour map into 256 entries of 4 bytes R, G, B, A; entries past 256 are
// skipped, entries the file does not set stay black.
bool readColourMap(ByteStream& in, const TgaHeader& h, std::array<uint8_t, 1024>& map) {
  map.fill(0);
  const int entryBytes = h.mapEntryBytes();
  std::vector<uint8_t> raw(static_cast<size_t>(h.mapLength) * entryBytes);
  if (!in.readExact(raw.data(), static_cast<int64_t>(raw.size()))) return false;
  for (int k = 0; k < h.mapLength; ++k) {
    const int index = h.mapFirst + k;
    if (index >= 256) break;
    const uint8_t* e = &raw[static_cast<size_t>(k) * entryBytes];
    uint8_t* m = &map[static_cast<size_t>(index) * 4];
    if (entryBytes == 2) {
      expand16(getLe16(e), false, m);
    } else {
      m[0] = e[2];
      m[1] = e[1];
      m[2] = e[0];
      m[3] = entryBytes == 4 ? e[3] : 255;
    }
  }
  return true;
}

// Reads count pixels of pixelBytes each, raw or as run-length packets. A packet that
// runs past the last pixel is cut there.
bool readPixelStream(ByteStream& in, bool runLength, int pixelBytes, int64_t count,
                     std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(count * pixelBytes), 0);
  if (!runLength) return in.readExact(out.data(), count * pixelBytes);
  int64_t done = 0;
  uint8_t pixel[4];
  while (done < count) {
    uint8_t packet;
    if (!in.readExact(&packet, 1)) return false;
    const int64_t n = std::min<int64_t>((packet & 0x7F) + 1, count - done);
    uint8_t* dest = &out[static_cast<size_t>(done * pixelBytes)];
    if (packet & 0x80) {
      if (!in.readExact(pixel, pixelBytes)) return false;
      for (int64_t i = 0; i < n; ++i) std::memcpy(dest + i * pixelBytes, pixel, pixelBytes);
    } else {
      if (!in.readExact(dest, n * pixelBytes)) return false;
      // The rest of a packet cut at the image's end is not wanted.
      const int64_t extra = ((packet & 0x7F) + 1) - n;
      if (extra > 0) break;
    }
    done += n;
  }
  return true;
}

// Converts one file pixel into the record's format.
void convertPixel(const TgaHeader& h, const std::array<uint8_t, 1024>& map, const uint8_t* src,
                  uint8_t* dst) {
  if (h.colourMapped()) {
    if (h.mapEntryBits == 32) std::memcpy(dst, &map[static_cast<size_t>(src[0]) * 4], 4);
    else dst[0] = src[0];
  } else if (h.grey()) {
    std::memset(dst, src[0], 3);
  } else if (h.depth == 16) {
    expand16(getLe16(src), h.alphaBits() != 0, dst);
  } else {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    if (h.depth == 32) dst[3] = src[3];
  }
}

// The most pixels a file of this many bytes after the header can hold: raw pixels fill
// the data, run packets give at most 128 pixels per 2 bytes.
int64_t maxPixelsIn(const TgaHeader& h, int64_t dataBytes) {
  const int pixelBytes = (h.depth + 7) / 8;
  return h.runLength() ? dataBytes / (1 + pixelBytes) * 128 + 128 : dataBytes / pixelBytes;
}

}  // namespace

bool readTgaInfo(ByteStream& in, DecodedImage& image) {
  TgaHeader h;
  if (!readHeader(in, h)) return false;
  image.width = h.width;
  image.height = h.height;
  image.bytesPerPixel = recordBytesPerPixel(h);
  return image.bytesPerPixel != 0;
}

bool readTga(ByteStream& in, DecodedImage& image) {
  TgaHeader h;
  if (!readHeader(in, h)) return false;
  image.width = h.width;
  image.height = h.height;
  image.bytesPerPixel = recordBytesPerPixel(h);
  if (image.bytesPerPixel == 0 || !imageSizeAllowed(h.width, h.height, image.bytesPerPixel))
    return false;
  const int64_t mapBytes = h.colourMapType == 1 ? int64_t{h.mapLength} * h.mapEntryBytes() : 0;
  const int64_t dataBytes = in.length() - kHeaderSize - h.idLength - mapBytes;
  if (dataBytes <= 0 || int64_t{h.width} * h.height > maxPixelsIn(h, dataBytes)) return false;

  std::array<uint8_t, 1024> map{};
  if (!in.seekTo(kHeaderSize + h.idLength)) return false;
  if (h.colourMapType == 1 && h.colourMapped()) {
    if (!readColourMap(in, h, map)) return false;
  } else if (!in.seekTo(kHeaderSize + h.idLength + mapBytes)) {
    return false;
  }
  if (h.colourMapped() && h.mapEntryBits != 32) {
    image.palette.resize(768);
    for (int i = 0; i < 256; ++i) std::memcpy(&image.palette[i * 3], &map[i * 4], 3);
  }

  const int pixelBytes = (h.depth + 7) / 8;
  std::vector<uint8_t> raw;
  if (!readPixelStream(in, h.runLength(), pixelBytes, int64_t{h.width} * h.height, raw))
    return false;
  if (!allocatePixels(image)) return false;
  const int bpp = image.bytesPerPixel;
  for (int fileRow = 0; fileRow < h.height; ++fileRow) {
    const int row = h.topFirst() ? fileRow : h.height - 1 - fileRow;
    for (int fileCol = 0; fileCol < h.width; ++fileCol) {
      const int col = h.rightToLeft() ? h.width - 1 - fileCol : fileCol;
      const size_t src = (static_cast<size_t>(fileRow) * h.width + fileCol) * pixelBytes;
      const size_t dst = (static_cast<size_t>(row) * h.width + col) * bpp;
      convertPixel(h, map, &raw[src], &image.pixels[dst]);
    }
  }
  return true;
}

namespace {

// Codes one row: runs of two or more equal pixels as run packets, the rest as literal
// packets, each of at most 128 pixels.
void encodeRow(const uint8_t* row, int width, int pixelBytes, std::vector<uint8_t>& out) {
  auto same = [&](int a, int b) {
    return std::memcmp(row + a * pixelBytes, row + b * pixelBytes, pixelBytes) == 0;
  };
  int x = 0;
  while (x < width) {
    int run = 1;
    while (x + run < width && run < 128 && same(x, x + run)) ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(127 + run));
      out.insert(out.end(), row + x * pixelBytes, row + (x + 1) * pixelBytes);
      x += run;
      continue;
    }
    int literal = 1;
    while (x + literal < width && literal < 128 &&
           !(x + literal + 1 < width && same(x + literal, x + literal + 1)))
      ++literal;
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row + x * pixelBytes, row + (x + literal) * pixelBytes);
    x += literal;
  }
}

void appendText(std::vector<uint8_t>& out, const char* text, size_t fieldSize) {
  const size_t n = std::min(std::strlen(text), fieldSize - 1);
  out.insert(out.end(), text, text + n);
  out.insert(out.end(), fieldSize - n, 0);
}

std::vector<uint8_t> extensionArea(bool withAlpha) {
  std::vector<uint8_t> e;
  e.reserve(kExtensionSize);
  appendLe16(e, kExtensionSize);
  appendText(e, kSoftwareName, 41);
  e.insert(e.end(), 324, 0);  // author comments
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (int v : {local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                local.tm_min, local.tm_sec})
    appendLe16(e, static_cast<uint32_t>(v));
  e.insert(e.end(), 41, 0);  // job name
  e.insert(e.end(), 6, 0);   // job time
  appendText(e, kSoftwareName, 41);
  appendLe16(e, 1);
  e.push_back(' ');
  appendLe32(e, 0);  // key colour
  appendLe16(e, 1);
  appendLe16(e, 1);  // pixel aspect ratio
  appendLe16(e, 1000);
  appendLe16(e, 1000);  // gamma
  appendLe32(e, 0);     // colour correction
  appendLe32(e, 0);     // postage stamp
  appendLe32(e, 0);     // scan line table
  e.push_back(withAlpha ? 4 : 0);
  return e;
}

}  // namespace

bool writeTga(ByteStream& out, const ImageView& image) {
  const int bpp = image.bytesPerPixel;
  if (!image.pixels || image.width <= 0 || image.height <= 0 || image.width > 0xFFFF ||
      image.height > 0xFFFF || (bpp != 1 && bpp != 3 && bpp != 4))
    return false;
  std::vector<uint8_t> head(kHeaderSize, 0);
  head[1] = bpp == 1 ? 1 : 0;
  head[2] = bpp == 1 ? 9 : 10;
  if (bpp == 1) {
    putLe16(&head[5], 256);
    head[7] = 24;
  }
  putLe16(&head[12], static_cast<uint32_t>(image.width));
  putLe16(&head[14], static_cast<uint32_t>(image.height));
  head[16] = static_cast<uint8_t>(bpp * 8);
  head[17] = bpp == 4 ? 8 : 0;
  if (bpp == 1) {
    for (int i = 0; i < 256; ++i) {
      const uint8_t* p = image.palette ? image.palette + i * 3 : nullptr;
      const uint8_t grey = static_cast<uint8_t>(i);
      head.push_back(p ? p[2] : grey);
      head.push_back(p ? p[1] : grey);
      head.push_back(p ? p[0] : grey);
    }
  }
  if (!out.writeBytes(head)) return false;

  std::vector<uint8_t> fileRow(static_cast<size_t>(image.width) * bpp);
  std::vector<uint8_t> coded;
  for (int row = image.height - 1; row >= 0; --row) {
    const uint8_t* src = image.pixels + static_cast<size_t>(row) * image.width * bpp;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* s = src + x * bpp;
      uint8_t* d = &fileRow[static_cast<size_t>(x) * bpp];
      if (bpp == 1) {
        d[0] = s[0];
      } else {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (bpp == 4) d[3] = s[3];
      }
    }
    coded.clear();
    encodeRow(fileRow.data(), image.width, bpp, coded);
    if (!out.writeBytes(coded)) return false;
  }

  const int64_t extensionOffset = out.tell();
  if (extensionOffset <= 0 || extensionOffset > 0xFFFFFFFF) return false;
  std::vector<uint8_t> tail = extensionArea(bpp == 4);
  appendLe32(tail, static_cast<uint32_t>(extensionOffset));
  appendLe32(tail, 0);
  tail.insert(tail.end(), kSignature, kSignature + sizeof kSignature);  // with its zero byte
  return out.writeBytes(tail);
}

}  // namespace lvcodec

CImageCodec* newTgaCodec(CImage& image) { return new CTgaCodec(image); }
