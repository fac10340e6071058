#pragma once
// CJpegCodec: baseline JPEG/JFIF through libjpeg (v6.2 interface), with source and
// destination managers over CVFile in 4096-byte blocks. Reading maps grey, RGB and
// CMYK onto the image's formats, keeps the density as the resolution and hands the
// file's EXIF APP1 segment (two big-endian length bytes, then the data) to the image's
// extra buffer. Writing gives one stream with optimized Huffman tables; large images
// go to the striped writer (jpegstrips.h), which encodes them on every core.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "filelib/image.h"

struct JpegWriteSettings;

class CJpegCodec : public CImageCodec {
 public:
  enum State : int32_t { kIdle = 0, kHeaderRead = 1, kReadingPixels = 2, kWriting = 3 };

  explicit CJpegCodec(CImage& image);
  ~CJpegCodec() override;

  int32_t Read() override;
  int32_t Write() override;
  int32_t ReadInfo() override;

  // The library's message of the last failure ("" while none occurred).
  const char* Message() const { return message_; }
  int32_t State() const { return state_; }

  struct ErrorManager {
    jpeg_error_mgr library;
    char* message;
    CVFile* file;
    std::jmp_buf jump;
  };

 private:
  // These hold the jump targets; they keep no C++ objects with destructors alive.
  int32_t readHeader();
  int32_t readPixels();
  // Large images go to the striped writer, the others to one optimized stream.
  int32_t compress(const uint8_t* rgb, int32_t width, int32_t height);
  JpegWriteSettings writeSettings() const;
  void destroyDecompressor();
  void prepareErrors(j_common_ptr library);

  jpeg_decompress_struct decompressor_{};
  jpeg_compress_struct compressor_{};
  ErrorManager errors_{};
  char message_[JMSG_LENGTH_MAX] = {};
  int32_t state_ = kIdle;
  bool decompressorAlive_ = false;
};
