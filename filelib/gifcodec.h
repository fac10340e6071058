#pragma once
// GIF reading (the first image of a GIF87a or GIF89a file) and writing (GIF87a, one
// image, 256-entry global colour table).
#include "filelib/codecio.h"
#include "filelib/formatcodec.h"

namespace lvcodec {

// Reads the palette and the first image's size (1 byte per pixel).
bool readGifInfo(ByteStream& in, DecodedImage& image);
// Reads the first image; interlaced images are put back into row order.
bool readGif(ByteStream& in, DecodedImage& image);
// Writes a 1-byte image; one without a palette gets a grey colour table.
bool writeGif(ByteStream& out, const ImageView& image);

}  // namespace lvcodec

// The GIF codec of the image record.
class CGifCodec : public CFormatCodec {
 public:
  explicit CGifCodec(CImage& image) : CFormatCodec(image) {}
  int32_t Read() override { return readWith(lvcodec::readGif, false); }
  int32_t Write() override { return writeWith(lvcodec::writeGif); }
  int32_t ReadInfo() override { return readWith(lvcodec::readGifInfo, true); }
};
