#pragma once
// Truevision Targa reading and writing (version 2 files with extension area and footer).
#include "filelib/codecio.h"
#include "filelib/formatcodec.h"

namespace lvcodec {

// Reads size and pixel format only.
bool readTgaInfo(ByteStream& in, DecodedImage& image);
// Reads the whole image: colour-mapped (1 byte, or 4 through a 32-bit map), grey (as
// RGB), 16-bit (as RGBA), 24-bit and 32-bit, raw or run-length coded.
bool readTga(ByteStream& in, DecodedImage& image);
// Writes 1-, 3- and 4-byte images run-length coded, with extension area and footer.
bool writeTga(ByteStream& out, const ImageView& image);

}  // namespace lvcodec

// The Targa codec of the image record.
class CTgaCodec : public CFormatCodec {
 public:
  explicit CTgaCodec(CImage& image) : CFormatCodec(image) {}
  int32_t Read() override { return readWith(lvcodec::readTga, false); }
  int32_t Write() override { return writeWith(lvcodec::writeTga); }
  int32_t ReadInfo() override { return readWith(lvcodec::readTgaInfo, true); }
};
