#include "filelib/giflzw.h"

namespace lvcodec {
namespace {

constexpr int kMaxCodeSize = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeSize;

// Reads codes least significant bit first from a byte buffer.
class CodeReader {
 public:
  CodeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // False when the data end before a whole code.
  bool next(int codeSize, uint32_t& code) {
    while (bitCount_ < codeSize) {
      if (pos_ == size_) return false;
      bits_ |= static_cast<uint32_t>(data_[pos_++]) << bitCount_;
      bitCount_ += 8;
    }
    code = bits_ & ((1u << codeSize) - 1);
    bits_ >>= codeSize;
    bitCount_ -= codeSize;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
};

}  // namespace

GifLzwStatus decodeGifLzw(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out,
                          size_t pixelCount, size_t* produced) {
  *produced = 0;
  if (minCodeSize < 1 || minCodeSize > 11) return GifLzwStatus::invalidCode;
  const uint32_t clearCode = 1u << minCodeSize;
  const uint32_t endCode = clearCode + 1;
  // A string is at most as long as the table has entries, so the stack holds any string.
  std::vector<uint16_t> prefix(kTableSize);
  std::vector<uint8_t> suffix(kTableSize), stack(kTableSize);
  for (uint32_t i = 0; i < clearCode; ++i) suffix[i] = static_cast<uint8_t>(i);

  CodeReader reader(data, size);
  int codeSize = minCodeSize + 1;
  uint32_t nextCode = clearCode + 2;
  int32_t previous = -1;
  uint8_t firstByte = 0;
  size_t done = 0;
  uint32_t code;
  while (reader.next(codeSize, code)) {
    if (code == clearCode) {
      codeSize = minCodeSize + 1;
      nextCode = clearCode + 2;
      previous = -1;
      continue;
    }
    if (code == endCode) break;
    if (code > nextCode || (previous < 0 && code >= clearCode) ||
        (code == nextCode && (previous < 0 || nextCode == kTableSize)))
      return *produced = done, GifLzwStatus::invalidCode;

    // Unwind the string onto the stack, last byte first.
    size_t depth = 0;
    uint32_t c = code;
    if (code == nextCode) {
      stack[depth++] = firstByte;
      c = static_cast<uint32_t>(previous);
    }
    while (c >= clearCode) {
      stack[depth++] = suffix[c];
      c = prefix[c];
    }
    stack[depth++] = static_cast<uint8_t>(c);
    firstByte = static_cast<uint8_t>(c);
    if (depth > pixelCount - done) {
      *produced = done;
      return GifLzwStatus::tooManyPixels;
    }
    while (depth > 0) out[done++] = stack[--depth];

    if (previous >= 0 && nextCode < kTableSize) {
      prefix[nextCode] = static_cast<uint16_t>(previous);
      suffix[nextCode] = firstByte;
      ++nextCode;
      if (nextCode == (1u << codeSize) && codeSize < kMaxCodeSize) ++codeSize;
    }
    previous = static_cast<int32_t>(code);
  }
  *produced = done;
  return done == pixelCount ? GifLzwStatus::complete : GifLzwStatus::shortData;
}

namespace {

constexpr uint32_t kHashSize = 8192;
constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;
constexpr uint32_t kFirstFree = 258;
// Codes are entered while the next free one is below this; the next string after the
// last entry makes the encoder clear the table, so decoders never meet a full table.
constexpr uint32_t kCodeLimit = 4095;

uint32_t hashOf(uint32_t key) { return (key & 0x1FFF) ^ ((key >> 12) & 0x1FFF); }

}  // namespace

GifLzwEncoder::GifLzwEncoder() : hash_(kHashSize, kEmpty) {
  clearTable();
  putCode(kClear);
}

void GifLzwEncoder::clearTable() {
  std::fill(hash_.begin(), hash_.end(), kEmpty);
  codeSize_ = kMinCodeSize + 1;
  nextCode_ = kFirstFree;
}

void GifLzwEncoder::putCode(uint32_t code) {
  bits_ |= code << bitCount_;
  bitCount_ += codeSize_;
  while (bitCount_ >= 8) {
    out_.push_back(static_cast<uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  // The decoder enters its string one code later than the encoder, so the width grows
  // when the table as it stood before this code's entry has filled the width.
  if (nextCode_ == (1u << codeSize_) && codeSize_ < kMaxCodeSize) ++codeSize_;
}

void GifLzwEncoder::add(const uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    if (prefix_ < 0) {
      prefix_ = static_cast<int32_t>(p);
      continue;
    }
    const uint32_t key = static_cast<uint32_t>(prefix_) * 256 + p;
    uint32_t slot = hashOf(key);
    bool found = false;
    while (hash_[slot] != kEmpty) {
      if ((hash_[slot] >> 12) == key) {
        prefix_ = static_cast<int32_t>(hash_[slot] & 0xFFF);
        found = true;
        break;
      }
      slot = (slot + 1) % kHashSize;
    }
    if (found) continue;
    putCode(static_cast<uint32_t>(prefix_));
    if (nextCode_ < kCodeLimit) {
      hash_[slot] = (key << 12) | nextCode_;
      ++nextCode_;
    } else {
      putCode(kClear);
      clearTable();
    }
    prefix_ = static_cast<int32_t>(p);
  }
}

std::vector<uint8_t> GifLzwEncoder::finish() {
  if (prefix_ >= 0) putCode(static_cast<uint32_t>(prefix_));
  putCode(kEnd);
  if (bitCount_ > 0) out_.push_back(static_cast<uint8_t>(bits_));
  bits_ = 0;
  bitCount_ = 0;
  prefix_ = -1;
  return std::move(out_);
}

}  // namespace lvcodec
