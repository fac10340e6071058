#pragma once
// AVI movies (RIFF): reading single frames of the first video stream (uncompressed
// 8-, 16-, 24- and 32-bit frames, and Motion JPEG through libjpeg) and writing
// uncompressed movies at 30 frames per second.
#include <memory>

#include "filelib/codecio.h"
#include "filelib/formatcodec.h"

namespace lvcodec {

// The frames of the first video stream of a movie, indexed when the reader is made.
class AviReader {
 public:
  // Parses the headers and indexes the frames; false when the file has no video
  // stream the reader can decode.
  bool open(ByteStream& in);
  int frameCount() const { return static_cast<int>(frames_.size()); }
  // Decodes frame n into image: its own buffer, top row first, unpadded; 8-bit frames
  // as indices with a palette, 16-bit as 5-5-5 (red in bits 0-4), 24-bit as R, G, B,
  // 32-bit as R, G, B, A, Motion JPEG as R, G, B.
  bool readFrame(int n, DecodedImage& image);

 private:
  struct Frame {
    int64_t offset;
    uint32_t size;
  };
  bool readHeaderList(int64_t start, int64_t end);
  bool readStreamList(int64_t start, int64_t end, int streamIndex);
  void indexMovieList(int64_t start, int64_t end);
  bool decodeUncompressed(const std::vector<uint8_t>& data, DecodedImage& image) const;

  ByteStream* in_ = nullptr;
  int videoStream_ = -1;
  int32_t width_ = 0, height_ = 0;
  int bitCount_ = 0;
  uint32_t compression_ = 0;
  std::vector<uint8_t> palette_;  // R, G, B, 768 bytes for 8-bit frames
  std::vector<Frame> frames_;
};

// Writes an uncompressed movie frame by frame. finish() completes the file (index and
// sizes); frames added after it extend the movie and need another finish().
class AviWriter {
 public:
  // Frames of width x height pixels of 1, 2, 3 or 4 bytes; 1-byte frames use the
  // palette (R, G, B, 768 bytes; a grey ramp when null).
  bool begin(ByteStream& out, int width, int height, int bytesPerPixel, const uint8_t* palette);
  // Appends one frame given top row first without padding, in the record's format.
  bool addFrame(const uint8_t* pixels);
  bool finish();
  // True when frames of this size and format can be added.
  bool matches(int width, int height, int bytesPerPixel) const {
    return out_ && width == width_ && height == height_ && bytesPerPixel == bpp_;
  }

 private:
  std::vector<uint8_t> headers() const;
  ByteStream* out_ = nullptr;
  int width_ = 0, height_ = 0, bpp_ = 0;
  int64_t rowBytes_ = 0;
  std::vector<uint8_t> palette_;
  int64_t moviStart_ = 0;  // offset of the "movi" fourcc
  int64_t moviEnd_ = 0;    // end of the last frame chunk
  std::vector<std::pair<uint32_t, uint32_t>> frames_;  // offset from "movi", size
};

// Decodes one JPEG image held in memory into 3-byte RGB (used for Motion JPEG frames).
bool decodeJpegFrame(const uint8_t* data, size_t size, DecodedImage& image);

}  // namespace lvcodec

// The AVI codec of the image record: frames of the first video stream on reading
// (Read is frame 0), the image's frames stacked vertically on writing, at 30 frames
// per second. In writing mode ReadFrame appends the image as one more frame.
class CAviCodec : public CFormatCodec {
 public:
  enum Mode : int32_t { kNone = 0, kReading = 1, kWriting = 2 };

  explicit CAviCodec(CImage& image) : CFormatCodec(image) {}
  // Reads nothing: a movie's size is known once a frame is read.
  int32_t ReadInfo() override { return 1; }
  int32_t Read() override;
  int32_t Write() override;
  int32_t ReadFrame(int32_t frame) override;

 private:
  bool openForReading();
  Mode mode_ = kNone;
  bool opened_ = false;
  lvcodec::AviReader reader_;
  lvcodec::AviWriter writer_;
};
