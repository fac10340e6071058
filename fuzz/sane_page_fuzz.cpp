// The SANE page reader behind a scripted device: the input describes up to four frames
// (parameters, start status, the bytes and chunk sizes the device hands out, the status
// after them) within a page limit of 1 MiB. Whatever the device says, a page that comes
// back complete holds exactly its lines of bytesPerLine bytes, a line holds its pixels,
// the pixels stay within the limit, progress never passes its total nor goes back, and
// the page becomes a bitmap whose size fits its header.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/sane/globalmemory.h"
#include "platform/sane/pagedib.h"
#include "platform/sane/pagereader.h"

using namespace lv::sane;

namespace {

constexpr int64_t kLimit = 1 << 20;

struct Frame {
  SANE_Parameters parameters{};
  SANE_Status start = SANE_STATUS_GOOD;
  SANE_Status end = SANE_STATUS_EOF;
  std::vector<uint8_t> bytes;
  int64_t endless = -1;  // keeps sending past this many bytes
  uint8_t chunk = 0;     // bytes per read (0: as many as asked)
};

struct Device {
  std::deque<Frame> frames;
  Frame current;
  size_t position = 0;
  int64_t sent = 0;
} device;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | (at_ < size_ ? data_[at_++] : 0);
    return v;
  }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

SANE_Status status(uint32_t v) { return static_cast<SANE_Status>(v % 12); }

SANE_Status fakeStart(SANE_Handle) {
  if (device.frames.empty()) return SANE_STATUS_NO_DOCS;
  device.current = device.frames.front();
  device.frames.pop_front();
  device.position = 0;
  device.sent = 0;
  return device.current.start;
}
SANE_Status fakeParameters(SANE_Handle, SANE_Parameters* p) {
  *p = device.current.parameters;
  return SANE_STATUS_GOOD;
}
SANE_Status fakeRead(SANE_Handle, SANE_Byte* out, SANE_Int max, SANE_Int* length) {
  Frame& f = device.current;
  size_t n = f.chunk ? std::min<size_t>(f.chunk, static_cast<size_t>(max)) : static_cast<size_t>(max);
  if (f.endless >= 0 && device.sent >= f.endless) {
    std::memset(out, 0x5A, n);
    *length = static_cast<SANE_Int>(n);
    device.sent += static_cast<int64_t>(n);
    return SANE_STATUS_GOOD;
  }
  size_t left = f.bytes.size() - device.position;
  if (left == 0) {
    *length = 0;
    return f.end;
  }
  n = std::min(n, left);
  std::memcpy(out, f.bytes.data() + device.position, n);
  device.position += n;
  device.sent += static_cast<int64_t>(n);
  *length = static_cast<SANE_Int>(n);
  return SANE_STATUS_GOOD;
}
void fakeCancel(SANE_Handle) {}

// Sizes near what the device's words can say, and small ones the reader can fill.
int32_t dimension(Reader& in) {
  const uint32_t v = in.take(3);
  switch (v >> 21) {
    case 0: return static_cast<int32_t>(v & 0xFFFF) - 2;
    case 1: return static_cast<int32_t>(in.take(4));
    default: return static_cast<int32_t>(v & 0x3FF);
  }
}

void fail(const char* what, const ScannedPage& page) {
  std::fprintf(stderr, "%s: status %d, %dx%d depth %d, %d bytes per line, %zu bytes\n", what, page.status,
               page.width, page.height, page.depth, page.bytesPerLine, page.pixels.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  device = Device{};
  const int count = 1 + static_cast<int>(in.take(1) % 4);
  for (int i = 0; i < count && !in.done(); ++i) {
    Frame f;
    const uint32_t kind = in.take(1);
    const uint32_t format = kind & 7;
    std::memcpy(&f.parameters.format, &format, sizeof format);
    f.parameters.last_frame = (kind & 8) ? SANE_TRUE : SANE_FALSE;
    const int depths[] = {1, 8, 16, 8, 12, 0, 16, 8};
    f.parameters.depth = depths[(kind >> 4) & 7];
    f.parameters.pixels_per_line = dimension(in);
    f.parameters.bytes_per_line = dimension(in);
    f.parameters.lines = dimension(in);
    const uint32_t behaviour = in.take(1);
    f.start = (behaviour & 1) ? status(in.take(1)) : SANE_STATUS_GOOD;
    f.end = (behaviour & 2) ? status(in.take(1)) : SANE_STATUS_EOF;
    f.chunk = static_cast<uint8_t>(in.take(1));
    if (behaviour & 4) f.endless = in.take(2);
    // The bytes: a few from the input, the rest a pattern up to a length it names.
    const size_t length = std::min<size_t>(in.take(3), 3 * kLimit / 2);
    f.bytes.resize(length);
    for (size_t k = 0; k < length; ++k) f.bytes[k] = static_cast<uint8_t>(k < 64 ? in.take(1) : k * 7);
    device.frames.push_back(std::move(f));
  }

  SaneApi api;
  api.start = fakeStart;
  api.getParameters = fakeParameters;
  api.read = fakeRead;
  api.cancel = fakeCancel;
  int64_t lastDone = 0;
  bool wrong = false;
  ScannedPage page = readPage(
      api, nullptr,
      [&](int64_t done, int64_t total) {
        if (done < lastDone || (total >= 0 && done > total) || done < 0) wrong = true;
        lastDone = done;
        return true;
      },
      kLimit);
  if (wrong) fail("progress went back or past its total", page);
  if (page.status != SANE_STATUS_GOOD) {
    if (!page.pixels.empty()) fail("a failed page keeps pixels", page);
    return 0;
  }
  const int channels = page.format == SANE_FRAME_RGB ? 3 : 1;
  if (page.width <= 0 || page.height <= 0 || page.bytesPerLine <= 0) fail("a complete page without size", page);
  if (int64_t{page.bytesPerLine} < (int64_t{page.width} * channels * page.depth + 7) / 8)
    fail("a line shorter than its pixels", page);
  if (page.pixels.size() != static_cast<size_t>(int64_t{page.bytesPerLine} * page.height))
    fail("pixels that are not the page's lines", page);
  if (static_cast<int64_t>(page.pixels.size()) > kLimit) fail("a page past the limit", page);

  const uint32_t block = makePageDib(page, 300.0);
  if (block) {
    const auto* header = static_cast<const BitmapInfoHeader*>(lv::globalLock(block));
    if (!header || header->biSize != 40 || header->biWidth != page.width || header->biHeight != page.height ||
        lv::globalSize(block) < 40 + 4 * header->biClrUsed + header->biSizeImage)
      fail("a bitmap that does not fit its header", page);
    lv::globalUnlock(block);
    lv::globalFree(block);
  } else if (pageBitCount(page) != 0) {
    fail("a page of a bitmap's form that makes no bitmap", page);
  }
  return 0;
}
