// The codec list, and the format of a file from its name or its first bytes.
#include "filelib/imageformats.h"

#include <cstring>

#include "filelib/image.h"
#include "filelib/vfile.h"
#include "platform/paths.h"

// Every codec lives in its own file and defines "CImageCodec* new<Name>Codec(CImage&)".
// Adding a codec is one line here: its type, its name and how it gets its stream.
#define LV_IMAGE_CODECS(CODEC) \
  CODEC(kImageJpeg, Jpeg, StreamUse::ByContent) \
  CODEC(kImageTiff, Tiff, StreamUse::ByContent) \
  CODEC(kImageGif, Gif, StreamUse::ByContent) \
  CODEC(kImageBmp, Bmp, StreamUse::ByContent) \
  CODEC(kImageTarga, Tga, StreamUse::ByContent) \
  CODEC(kImageAvi, Avi, StreamUse::ByPath) \
  CODEC(kImageHtml, Html, StreamUse::PathOnly) \
  CODEC(kImageVideo, Video, StreamUse::None)

// Expands the list into one factory declaration per codec, such as newJpegCodec; a listed codec
// whose factory is not defined fails at link time.
#define LV_DECLARE_CODEC(type, name, use) CImageCodec* new##name##Codec(CImage& image);
LV_IMAGE_CODECS(LV_DECLARE_CODEC)
#undef LV_DECLARE_CODEC

namespace {

// Expands the same list into table rows, so declarations and table cannot drift apart. A row such
// as {kImageJpeg, StreamUse::ByContent, &newJpegCodec} follows the field order of ImageFormat.
#define LV_CODEC_ENTRY(type, name, use) {type, use, &new##name##Codec},
const ImageFormat kFormats[] = {LV_IMAGE_CODECS(LV_CODEC_ENTRY)};
#undef LV_CODEC_ENTRY

// Extensions are in capitals with their dot, because the name's extension is upper-cased before
// the search.
struct NamedType {
  const char* extension;
  int32_t type;
};
// Searched in this order; a substring match, so ".TIFF" counts as TIFF.
const NamedType kExtensions[] = {
    {".GIF", kImageGif}, {".JPG", kImageJpeg}, {".JPEG", kImageJpeg}, {".BMP", kImageBmp},
    {".TIF", kImageTiff}, {".TGA", kImageTarga}, {".AVI", kImageAvi}, {".HTM", kImageHtml},
    {".HTML", kImageHtml}, {".PPT", kImageHtml},
};

constexpr size_t kSignatureBytes = 10;
// The 16 characters compared below start these last 18 bytes; the two bytes after them are not
// checked.
constexpr size_t kTargaFooterBytes = 18;

// n is the number of bytes really read, so each test first makes sure its bytes exist. Different
// types never share a first byte, so the order of the tests does not matter.
int32_t typeFromSignature(const uint8_t* b, size_t n) {
  if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 0x2A && b[3] == 0) ||
                 (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 0x2A)))
    return kImageTiff;
  if (n >= 3 && b[0] == 'R' && b[1] == 'I' && b[2] == 'F') return kImageAvi;
  if (n >= 3 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return kImageGif;
  if (n >= 2 && b[0] == 'B' && b[1] == 'M') return kImageBmp;
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return kImageJpeg;
  return kImageUnknown;
}

// Targa has no signature at its start, so the end of the file decides. Once the file has been
// moved it is rewound, whether or not the footer was found.
bool hasTargaFooter(CVFile& file) {
  int64_t length = file.GetLength();
  if (length < static_cast<int64_t>(kTargaFooterBytes)) return false;
  uint8_t tail[kTargaFooterBytes];
  bool found = file.Seek(length - static_cast<int64_t>(kTargaFooterBytes), CVFile::fromStart) >= 0 &&
               file.Read(tail, kTargaFooterBytes) == kTargaFooterBytes &&
               std::memcmp(tail, "TRUEVISION-XFILE", 16) == 0;
  file.Seek(0, CVFile::fromStart);
  return found;
}

}  // namespace

const ImageFormat* FindImageFormat(int32_t type) {
  for (const ImageFormat& format : kFormats)
    if (format.type == type) return &format;
  return nullptr;
}

int32_t CImage::TypeFromName(const std::string& name) const {
  std::string upper = lv::toUpper(name);
  if (upper == "VIDEO") return kImageVideo;
  if (upper == "TWAIN") return kImageTwain;
  std::string extension = lv::toUpper(lv::extensionOf(name));
  if (!extension.empty())
    for (const NamedType& entry : kExtensions)
      if (extension.find(entry.extension) != std::string::npos) return entry.type;
  // Nothing in the name helped, so the image's own shape decides. A single frame with 2 bytes per
  // pixel matches no format, and Save then returns 0.
  if (frameCount > 1) return kImageAvi;
  switch (bytesPerPixel) {
    case 1: return kImageGif;
    case 3: return kImageJpeg;
    case 4: return kImageTarga;
    default: return kImageUnknown;
  }
}

int32_t CImage::TypeFromContent(CVFile& file) {
  uint8_t head[kSignatureBytes] = {};
  size_t n = file.Read(head, kSignatureBytes);
  file.Seek(0, CVFile::fromStart);
  // Content comes before the name, so a GIF called photo.jpg is still read as GIF. The extension
  // counts only when no signature matches.
  int32_t type = typeFromSignature(head, n);
  if (type != kImageUnknown) return type;
  std::string extension = lv::toUpper(lv::extensionOf(file.GetPath()));
  if (extension.find(".TGA") != std::string::npos) return kImageTarga;
  if (extension.find(".TIF") != std::string::npos) return kImageTiff;
  return hasTargaFooter(file) ? kImageTarga : kImageUnknown;
}
