#pragma once
// The LZW coder of GIF image data: variable-width codes of up to 12 bits, packed least
// significant bit first, the code width growing when the next free code reaches the
// current width's limit.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lvcodec {

enum class GifLzwStatus {
  complete,       // every pixel decoded
  shortData,      // the end code or the data came before the last pixel
  invalidCode,    // a code that is neither in the table nor the next free one
  tooManyPixels,  // the data hold more pixels than the image
};

// Decodes the concatenated data sub-blocks of one image into out[0..pixelCount);
// *produced receives the number of pixels written. minCodeSize is the byte in front of
// the data (1 to 11).
GifLzwStatus decodeGifLzw(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out,
                          size_t pixelCount, size_t* produced);

// Encodes pixels as GIF LZW codes with minimum code size 8: a clear code first, the
// dictionary in an open-addressed hash of 8192 entries, a clear code whenever the
// dictionary is full, the end code last.
class GifLzwEncoder {
 public:
  GifLzwEncoder();
  void add(const uint8_t* pixels, size_t count);
  // Writes the pending code, the end code and the last partial byte; returns the codes.
  std::vector<uint8_t> finish();

  static constexpr int kMinCodeSize = 8;

 private:
  void putCode(uint32_t code);
  void clearTable();

  static constexpr uint32_t kEmpty = 0xFFFFFFFF;
  std::vector<uint32_t> hash_;  // (key << 12) | code, or kEmpty
  std::vector<uint8_t> out_;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  int codeSize_ = kMinCodeSize + 1;
  uint32_t nextCode_ = 0;
  int32_t prefix_ = -1;  // the current string's code, -1 before the first pixel
};

}  // namespace lvcodec
