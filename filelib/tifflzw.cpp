#include "filelib/tifflzw.h"

#include <algorithm>

namespace lvcodec {
namespace {

constexpr int kMinBits = 9;
constexpr int kMaxBits = 12;
constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
constexpr uint32_t kFirstFree = 258;
constexpr uint32_t kLastFree = 4094;  // reaching it clears the table
constexpr int kHashSize = 5003;       // prime, about 80% above the largest table
constexpr int kHashShift = 4;
constexpr int64_t kCheckGap = 10000;

class TiffLzwEncoder {
 public:
  TiffLzwEncoder() : keys_(kHashSize), codes_(kHashSize) { clearHash(); }

  std::vector<uint8_t> run(const uint8_t* data, size_t size) {
    put(kClear);
    if (size == 0) {
      put(kEndOfInformation);
      return flush();
    }
    int32_t prefix = data[0];
    for (size_t i = 1; i < size; ++i) {
      const uint32_t c = data[i];
      const int32_t key = static_cast<int32_t>((c << kMaxBits) + static_cast<uint32_t>(prefix));
      int h = static_cast<int>((c << kHashShift) ^ static_cast<uint32_t>(prefix));
      if (lookup(key, h, prefix)) continue;
      put(static_cast<uint32_t>(prefix));
      prefix = static_cast<int32_t>(c);
      keys_[h] = key;
      codes_[h] = static_cast<uint16_t>(nextCode_++);
      if (nextCode_ == kLastFree) {
        restart();
      } else {
        if (nextCode_ > maxCode()) ++bits_;
        checkRatio(i + 1);
      }
    }
    put(static_cast<uint32_t>(prefix));
    put(kEndOfInformation);
    return flush();
  }

 private:
  uint32_t maxCode() const { return (1u << bits_) - 1; }

  // Finds key; on a miss leaves h at the free slot for it.
  bool lookup(int32_t key, int& h, int32_t& prefix) const {
    const int step = h == 0 ? 1 : kHashSize - h;
    while (keys_[h] >= 0) {
      if (keys_[h] == key) {
        prefix = codes_[h];
        return true;
      }
      h -= step;
      if (h < 0) h += kHashSize;
    }
    return false;
  }

  void clearHash() { std::fill(keys_.begin(), keys_.end(), -1); }

  void restart() {
    clearHash();
    put(kClear);
    nextCode_ = kFirstFree;
    bits_ = kMinBits;
    bestRatio_ = 0;
  }

  // The ratio in fixed point (input bytes x 256 per output bit), compared every
  // kCheckGap input bytes; a ratio that has stopped improving means the table no longer
  // fits the data, so it is cleared.
  void checkRatio(size_t inputBytes) {
    if (static_cast<int64_t>(inputBytes) < checkpoint_) return;
    checkpoint_ = static_cast<int64_t>(inputBytes) + kCheckGap;
    const int64_t outBits = static_cast<int64_t>(out_.size()) * 8 + bitCount_;
    const int64_t input = static_cast<int64_t>(inputBytes);
    const int64_t ratio = outBits == 0 ? 0
                          : input > 0x007FFFFF ? (outBits >> 8 == 0 ? 0x7FFFFFFF : input / (outBits >> 8))
                                               : (input << 8) / outBits;
    if (ratio > bestRatio_) bestRatio_ = ratio;
    else restart();
  }

  void put(uint32_t code) {
    bitBuffer_ = (bitBuffer_ << bits_) | code;
    bitCount_ += bits_;
    while (bitCount_ >= 8) {
      bitCount_ -= 8;
      out_.push_back(static_cast<uint8_t>(bitBuffer_ >> bitCount_));
    }
    bitBuffer_ &= (1u << bitCount_) - 1;
  }

  std::vector<uint8_t> flush() {
    if (bitCount_ > 0) out_.push_back(static_cast<uint8_t>(bitBuffer_ << (8 - bitCount_)));
    bitCount_ = 0;
    return std::move(out_);
  }

  std::vector<int32_t> keys_;
  std::vector<uint16_t> codes_;
  std::vector<uint8_t> out_;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  int bits_ = kMinBits;
  uint32_t nextCode_ = kFirstFree;
  int64_t checkpoint_ = kCheckGap;
  int64_t bestRatio_ = 0;
};

}  // namespace

std::vector<uint8_t> encodeTiffLzw(const uint8_t* data, size_t size) {
  return TiffLzwEncoder().run(data, size);
}

}  // namespace lvcodec
