#pragma once
// The format readers and writers under test, by name, so that tests can run one table
// of cases over every format.
#include <string>

#include "filelib/avicodec.h"
#include "filelib/bmpcodec.h"
#include "filelib/gifcodec.h"
#include "filelib/tgacodec.h"
#include "filelib/tiffcodec.h"

namespace lvcodec::test {

struct FormatCodec {
  std::string name;
  bool (*readInfo)(ByteStream&, DecodedImage&);
  bool (*read)(ByteStream&, DecodedImage&);
  bool (*write)(ByteStream&, const ImageView&);
};

inline bool readAviInfo(ByteStream& in, DecodedImage& image) {
  AviReader reader;
  if (!reader.open(in)) return false;
  image.frameCount = reader.frameCount();
  return true;
}
inline bool readAviFirstFrame(ByteStream& in, DecodedImage& image) {
  AviReader reader;
  return reader.open(in) && reader.readFrame(0, image);
}
// Writes the image's frames, stacked vertically, as a movie.
inline bool writeAviFrames(ByteStream& out, const ImageView& image) {
  const int frames = image.frameCount > 0 ? image.frameCount : 1;
  const int frameHeight = image.height / frames;
  AviWriter writer;
  if (!image.pixels || !writer.begin(out, image.width, frameHeight, image.bytesPerPixel, image.palette))
    return false;
  const size_t frameBytes = static_cast<size_t>(image.width) * frameHeight * image.bytesPerPixel;
  for (int f = 0; f < frames; ++f)
    if (!writer.addFrame(image.pixels + f * frameBytes)) return false;
  return writer.finish();
}

inline const std::vector<FormatCodec>& formatCodecs() {
  static const std::vector<FormatCodec> codecs = {
      {"tga", readTgaInfo, readTga, writeTga},
      {"bmp", readBmpInfo, readBmp, writeBmp},
      {"gif", readGifInfo, readGif, writeGif},
      {"tif", readTiffInfo, readTiff, writeTiff},
      {"avi", readAviInfo, readAviFirstFrame, writeAviFrames},
  };
  return codecs;
}

inline const FormatCodec& formatCodec(const std::string& name) {
  for (const FormatCodec& c : formatCodecs())
    if (c.name == name) return c;
  throw std::out_of_range(name);
}

}  // namespace lvcodec::test
