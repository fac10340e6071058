#pragma once
// Reading one page from an open SANE device on the calling thread: start, parameters,
// reads in chunks with a progress callback that may cancel, three-pass frames joined
// into one colour image. The parameters are the device's word and are checked: sizes
// are computed in 64 bits and limited, a page of unknown length (a hand scanner) is
// read until its end within the same limit.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sane/saneapi.h"

namespace lv::sane {

// The most pixel bytes a page may have (well inside what a bitmap can describe).
constexpr int64_t kMaxPageBytes = int64_t{1} << 30;

struct ScannedPage {
  SANE_Status status = SANE_STATUS_GOOD;  // GOOD: the page is complete
  bool hasParameters = false;             // width, height, depth and format are known
  SANE_Frame format = SANE_FRAME_GRAY;    // GRAY or RGB (three-pass frames are joined)
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 8;         // 1, 8 or 16 bits per sample
  int32_t bytesPerLine = 0;  // of pixels below
  std::vector<uint8_t> pixels;  // height rows, top row first, as SANE delivers them
};

// Called after every chunk with the bytes read so far and the page's expected total
// (-1 when unknown); answering false cancels the page (sane_cancel).
using ReadProgress = std::function<bool(int64_t done, int64_t total)>;

// Starts the device and reads one page. A status other than GOOD says why the page is
// not complete (NO_DOCS from the start, CANCELLED, JAMMED, INVAL for parameters that
// make no sense, NO_MEM for a page past the limit). A page that did not end in GOOD
// has been cancelled on the device already.
ScannedPage readPage(const SaneApi& api, SANE_Handle device, const ReadProgress& progress,
                     int64_t maxBytes = kMaxPageBytes);

}  // namespace lv::sane
