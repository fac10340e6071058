#include "platform/sane/pagereader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <type_traits>

namespace lv::sane {
namespace {

constexpr SANE_Int kChunk = 64 * 1024;
// Reads in a row that may bring nothing before the device counts as failed: a blocking
// read should wait for data, and one that keeps answering at once with none would hold
// the caller for ever.
constexpr int kMaxEmptyReads = 10000;

bool isPlane(SANE_Frame f) { return f == SANE_FRAME_RED || f == SANE_FRAME_GREEN || f == SANE_FRAME_BLUE; }

int channelsOf(SANE_Frame f) { return f == SANE_FRAME_RGB ? 3 : 1; }

// The parameters of one frame make sense and fit the limit.
bool sensible(const SANE_Parameters& p, int64_t maxBytes) {
  // The format as the device filled it in, which may be no frame type at all.
  std::underlying_type_t<SANE_Frame> format;
  std::memcpy(&format, &p.format, sizeof format);
  if (format < SANE_FRAME_GRAY || format > SANE_FRAME_BLUE) return false;
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
  if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || (p.lines <= 0 && p.lines != -1)) return false;
  int64_t needed = (int64_t{p.pixels_per_line} * channelsOf(p.format) * p.depth + 7) / 8;
  if (p.bytes_per_line < needed) return false;
  if (p.lines > 0 && int64_t{p.bytes_per_line} * p.lines > maxBytes) return false;
  return int64_t{p.bytes_per_line} <= maxBytes;
}

struct Frame {
  SANE_Parameters parameters{};
  std::vector<uint8_t> bytes;
};

// Reads one started frame until its end. Returns GOOD or why it stopped.
SANE_Status readFrame(const SaneApi& api, SANE_Handle device, Frame& frame, const ReadProgress& progress,
                      int64_t doneBefore, int64_t total, int64_t maxBytes) {
  const SANE_Parameters& p = frame.parameters;
  const int64_t expected = p.lines > 0 ? int64_t{p.bytes_per_line} * p.lines : -1;
  std::vector<uint8_t> chunk(kChunk);
  int64_t read = 0;
  int emptyReads = 0;
  for (;;) {
    SANE_Int length = 0;
    SANE_Status status = api.read(device, chunk.data(), kChunk, &length);
    if (status == SANE_STATUS_EOF) break;
    if (status != SANE_STATUS_GOOD) return status;
    if (length < 0 || length > kChunk) return SANE_STATUS_IO_ERROR;
    emptyReads = length == 0 ? emptyReads + 1 : 0;
    if (emptyReads > kMaxEmptyReads) return SANE_STATUS_IO_ERROR;
    // A device that sends more than its parameters promised keeps only the page.
    int64_t keep = expected >= 0 ? std::min<int64_t>(length, std::max<int64_t>(expected - read, 0)) : length;
    if (expected < 0 && read + keep > maxBytes) return SANE_STATUS_NO_MEM;
    if (expected >= 0 && read >= expected && length > 0 && read + length > maxBytes) return SANE_STATUS_NO_MEM;
    try {
      frame.bytes.insert(frame.bytes.end(), chunk.begin(), chunk.begin() + keep);
    } catch (const std::bad_alloc&) {
      return SANE_STATUS_NO_MEM;
    }
    read += length;
    if (progress && !progress(doneBefore + std::min(read, expected >= 0 ? expected : read), total))
      return SANE_STATUS_CANCELLED;
  }
  // A short page keeps its promised size (the rest stays zero); a page of unknown
  // length keeps its whole lines.
  if (expected >= 0) {
    frame.bytes.resize(static_cast<size_t>(expected), 0);
  } else {
    int64_t lines = static_cast<int64_t>(frame.bytes.size()) / p.bytes_per_line;
    if (lines <= 0 || lines > INT32_MAX) return SANE_STATUS_INVAL;
    frame.bytes.resize(static_cast<size_t>(lines * p.bytes_per_line));
    frame.parameters.lines = static_cast<SANE_Int>(lines);
  }
  return SANE_STATUS_GOOD;
}

void takeSingle(ScannedPage& page, Frame& frame) {
  page.format = frame.parameters.format;
  page.width = frame.parameters.pixels_per_line;
  page.height = frame.parameters.lines;
  page.depth = frame.parameters.depth;
  page.bytesPerLine = frame.parameters.bytes_per_line;
  page.pixels = std::move(frame.bytes);
}

// Three planes of one size become one interleaved RGB page. GOOD, INVAL for planes that
// do not fit together, NO_MEM when the joined page cannot be held.
SANE_Status joinPlanes(ScannedPage& page, std::array<Frame, 3>& planes) {
  const SANE_Parameters& first = planes[0].parameters;
  for (const Frame& plane : planes) {
    const SANE_Parameters& p = plane.parameters;
    if (p.pixels_per_line != first.pixels_per_line || p.lines != first.lines || p.depth != first.depth)
      return SANE_STATUS_INVAL;
  }
  if (first.depth == 1) return SANE_STATUS_INVAL;
  const int sampleBytes = first.depth / 8;
  const int64_t width = first.pixels_per_line;
  const int64_t lineBytes = width * 3 * sampleBytes;
  if (lineBytes > INT32_MAX) return SANE_STATUS_INVAL;
  try {
    page.pixels.assign(static_cast<size_t>(lineBytes * first.lines), 0);
  } catch (const std::bad_alloc&) {
    return SANE_STATUS_NO_MEM;
  }
  page.format = SANE_FRAME_RGB;
  page.width = first.pixels_per_line;
  page.height = first.lines;
  page.depth = first.depth;
  page.bytesPerLine = static_cast<int32_t>(lineBytes);
  for (int c = 0; c < 3; ++c) {
    Frame& plane = planes[c];
    for (int64_t y = 0; y < first.lines; ++y) {
      const uint8_t* from = plane.bytes.data() + y * plane.parameters.bytes_per_line;
      uint8_t* to = page.pixels.data() + y * lineBytes;
      for (int64_t x = 0; x < width; ++x)
        std::copy_n(from + x * sampleBytes, sampleBytes, to + (x * 3 + c) * sampleBytes);
    }
    // A copied plane is no longer needed: the page and the planes are not all held at once.
    plane.bytes = std::vector<uint8_t>();
  }
  return SANE_STATUS_GOOD;
}

int planeIndex(SANE_Frame f) { return f == SANE_FRAME_RED ? 0 : f == SANE_FRAME_GREEN ? 1 : 2; }

ScannedPage fail(const SaneApi& api, SANE_Handle device, ScannedPage page, SANE_Status status) {
  api.cancel(device);
  page.status = status;
  page.pixels.clear();
  return page;
}

}  // namespace

ScannedPage readPage(const SaneApi& api, SANE_Handle device, const ReadProgress& progress, int64_t maxBytes) {
  ScannedPage page;
  std::array<Frame, 3> planes;
  std::array<bool, 3> havePlane{};
  // Bytes of the frames already read: the limit and the progress are the page's, so the
  // frames of a three-pass scan share them.
  int64_t done = 0;
  for (int frameNumber = 0;; ++frameNumber) {
    SANE_Status status = api.start(device);
    if (status != SANE_STATUS_GOOD) return fail(api, device, page, status);
    Frame frame;
    if (api.getParameters(device, &frame.parameters) != SANE_STATUS_GOOD || !sensible(frame.parameters, maxBytes))
      return fail(api, device, page, SANE_STATUS_INVAL);
    const SANE_Parameters& p = frame.parameters;
    page.hasParameters = true;
    page.format = isPlane(p.format) ? SANE_FRAME_RGB : p.format;
    page.width = p.pixels_per_line;
    page.height = p.lines;
    page.depth = p.depth;
    // The frames still to come, this one included, are taken to be of this one's size.
    const int framesLeft = isPlane(p.format) ? std::max(3 - frameNumber, 1) : 1;
    const int64_t budget = maxBytes - done;
    const int64_t total = p.lines > 0 ? done + int64_t{p.bytes_per_line} * p.lines * framesLeft : -1;
    if (total > maxBytes) return fail(api, device, page, SANE_STATUS_NO_MEM);
    status = readFrame(api, device, frame, progress, done, total, budget);
    if (status != SANE_STATUS_GOOD) return fail(api, device, page, status);
    done += static_cast<int64_t>(frame.bytes.size());
    if (!isPlane(p.format)) {
      takeSingle(page, frame);
      return page;
    }
    int index = planeIndex(p.format);
    if (havePlane[index] || frameNumber >= 3) return fail(api, device, page, SANE_STATUS_INVAL);
    havePlane[index] = true;
    bool last = p.last_frame;
    planes[index] = std::move(frame);
    if (!last) continue;
    if (!(havePlane[0] && havePlane[1] && havePlane[2])) return fail(api, device, page, SANE_STATUS_INVAL);
    status = joinPlanes(page, planes);
    if (status != SANE_STATUS_GOOD) return fail(api, device, page, status);
    return page;
  }
}

}  // namespace lv::sane
