#pragma once
// A growable in-memory byte stream for the codec tests.
#include <algorithm>
#include <string>

#include "filelib/codecio.h"
#include "filelib/tests/testfolder.h"

namespace lvcodec::test {

class MemoryStream : public ByteStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  int64_t read(void* buffer, int64_t n) override {
    if (n <= 0 || pos_ >= size()) return 0;
    const int64_t count = std::min(n, size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
  }
  int64_t write(const void* buffer, int64_t n) override {
    if (n <= 0) return 0;
    if (failAfter_ >= 0 && pos_ + n > failAfter_) return 0;
    if (pos_ + n > size()) bytes_.resize(static_cast<size_t>(pos_ + n));
    std::memcpy(bytes_.data() + pos_, buffer, static_cast<size_t>(n));
    pos_ += n;
    return n;
  }
  int64_t seek(int64_t offset, int origin) override {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? pos_ : size();
    if (base + offset < 0) return -1;
    return pos_ = base + offset;
  }
  int64_t tell() override { return pos_; }
  int64_t length() override { return size(); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Writes that would pass this many bytes fail from then on (a full disk).
  void failWritesAfter(int64_t n) { failAfter_ = n; }

 private:
  int64_t size() const { return static_cast<int64_t>(bytes_.size()); }
  std::vector<uint8_t> bytes_;
  int64_t pos_ = 0;
  int64_t failAfter_ = -1;
};

}  // namespace lvcodec::test
