#pragma once
// TIFF reading through libtiff (client I/O over the stream, also behind a 128-byte
// prefix) and writing by a writer of our own (little-endian, one image, strips of at
// most 16 KB of pixels, uncompressed or LZW-coded).
#include "filelib/codecio.h"
#include "filelib/formatcodec.h"

namespace lvcodec {

// Reads the first directory's size, resolution and pixel format.
bool readTiffInfo(ByteStream& in, DecodedImage& image);
// Reads the first image: RGB (3 or 4 bytes, contiguous or planar), palette and grey
// images of 1 to 8 bits (1 byte per pixel; grey with a grey-ramp palette).
bool readTiff(ByteStream& in, DecodedImage& image);
// Writes a 1-, 3- or 4-byte image; LZW-coded when the quality is below 100. A failed
// write leaves the file starting with "INVALID".
bool writeTiff(ByteStream& out, const ImageView& image);

}  // namespace lvcodec

// The TIFF codec of the image record.
class CTiffCodec : public CFormatCodec {
 public:
  explicit CTiffCodec(CImage& image) : CFormatCodec(image) {}
  int32_t Read() override { return readWith(lvcodec::readTiff, false); }
  int32_t Write() override { return writeWith(lvcodec::writeTiff); }
  int32_t ReadInfo() override { return readWith(lvcodec::readTiffInfo, true); }
};
