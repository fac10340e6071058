#pragma once
// Windows bitmap reading and writing (uncompressed, BITMAPFILEHEADER and an information
// header of 40, 108 or 124 bytes).
#include "filelib/codecio.h"
#include "filelib/formatcodec.h"

namespace lvcodec {

// Reads size and pixel format only: 4- and 8-bit files give 1 byte per pixel, 24- and
// 32-bit files 3.
bool readBmpInfo(ByteStream& in, DecodedImage& image);
// Reads the whole image; a file cut short keeps the rows that were read.
bool readBmp(ByteStream& in, DecodedImage& image);
// Writes a 1-byte image with a palette (8-bit) or a 3-byte image without one (24-bit).
bool writeBmp(ByteStream& out, const ImageView& image);

}  // namespace lvcodec

// The BMP codec of the image record.
class CBmpCodec : public CFormatCodec {
 public:
  explicit CBmpCodec(CImage& image) : CFormatCodec(image) {}
  int32_t Read() override { return readWith(lvcodec::readBmp, false); }
  int32_t Write() override { return writeWith(lvcodec::writeBmp); }
  int32_t ReadInfo() override { return readWith(lvcodec::readBmpInfo, true); }
};
