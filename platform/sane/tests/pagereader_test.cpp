// Reading pages from a scripted device: what the device says about its frames is
// checked, pages of unknown length end at their end, three-pass frames are joined.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "platform/sane/pagereader.h"

using namespace lv::sane;

namespace {

// One frame the fake device gives: its parameters and its bytes.
struct FakeFrame {
  SANE_Parameters parameters;
  std::vector<uint8_t> bytes;
  SANE_Status startStatus = SANE_STATUS_GOOD;
  SANE_Status endStatus = SANE_STATUS_EOF;  // what a read after the bytes answers
};

struct FakeDevice {
  std::deque<FakeFrame> frames;
  FakeFrame current;
  size_t position = 0;
  int cancels = 0;
  int reads = 0;
  int64_t endlessAfter = -1;  // keep sending bytes forever past this many
};
FakeDevice fake;

SANE_Status fakeStart(SANE_Handle) {
  if (fake.frames.empty()) return SANE_STATUS_NO_DOCS;
  fake.current = fake.frames.front();
  fake.frames.pop_front();
  fake.position = 0;
  return fake.current.startStatus;
}
SANE_Status fakeParameters(SANE_Handle, SANE_Parameters* p) {
  *p = fake.current.parameters;
  return SANE_STATUS_GOOD;
}
SANE_Status fakeRead(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
  ++fake.reads;
  if (fake.endlessAfter >= 0 && fake.position >= static_cast<size_t>(fake.endlessAfter)) {
    std::memset(data, 7, static_cast<size_t>(max));
    *length = max;
    fake.position += static_cast<size_t>(max);
    return SANE_STATUS_GOOD;
  }
  size_t left = fake.current.bytes.size() - fake.position;
  if (left == 0) {
    *length = 0;
    return fake.current.endStatus;
  }
  // Small, uneven chunks, as devices deliver them.
  size_t n = std::min<size_t>({left, static_cast<size_t>(max), 5});
  std::memcpy(data, fake.current.bytes.data() + fake.position, n);
  fake.position += n;
  *length = static_cast<SANE_Int>(n);
  return SANE_STATUS_GOOD;
}
void fakeCancel(SANE_Handle) { ++fake.cancels; }

SaneApi fakeApi() {
  SaneApi api;
  api.start = fakeStart;
  api.getParameters = fakeParameters;
  api.read = fakeRead;
  api.cancel = fakeCancel;
  return api;
}

SANE_Parameters params(SANE_Frame format, int ppl, int bpl, int lines, int depth, bool last = true) {
  SANE_Parameters p{};
  p.format = format;
  p.last_frame = last ? SANE_TRUE : SANE_FALSE;
  p.pixels_per_line = ppl;
  p.bytes_per_line = bpl;
  p.lines = lines;
  p.depth = depth;
  return p;
}

void script(std::vector<FakeFrame> frames) {
  fake = FakeDevice{};
  fake.frames.assign(frames.begin(), frames.end());
}

ScannedPage read(int64_t limit = kMaxPageBytes) {
  SaneApi api = fakeApi();
  return readPage(api, nullptr, {}, limit);
}

TEST(PageReader, ReadsAWholePageInChunks) {
  script({{params(SANE_FRAME_GRAY, 3, 4, 3, 8), {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}}});
  ScannedPage page = read();
  EXPECT_EQ(page.status, SANE_STATUS_GOOD);
  EXPECT_EQ(page.width, 3);
  EXPECT_EQ(page.height, 3);
  EXPECT_EQ(page.bytesPerLine, 4);
  EXPECT_EQ(page.pixels, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}));
  EXPECT_EQ(fake.cancels, 0);
}

TEST(PageReader, APageOfUnknownLengthEndsAtItsEndWithWholeLines) {
  // A hand scanner: -1 lines; 2.5 lines arrive, the half line is dropped.
  script({{params(SANE_FRAME_GRAY, 2, 2, -1, 8), {1, 2, 3, 4, 5}}});
  ScannedPage page = read();
  EXPECT_EQ(page.status, SANE_STATUS_GOOD);
  EXPECT_EQ(page.height, 2);
  EXPECT_EQ(page.pixels, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(PageReader, PagesPastTheLimitAreRefused) {
  struct Case {
    const char* name;
    FakeFrame frame;
    int64_t endlessAfter;
  };
  const std::vector<Case> cases = {
      // Announced too large: refused before a byte is read.
      {"announced", {params(SANE_FRAME_RGB, 40000, 120000, 40000, 8), {}}, -1},
      // Unknown length, and the device never stops.
      {"endless hand scanner", {params(SANE_FRAME_GRAY, 100, 100, -1, 8), {}}, 0},
      // Known length, but the device goes on sending past it.
      {"overlong", {params(SANE_FRAME_GRAY, 100, 100, 10, 8), {}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script({c.frame});
    fake.endlessAfter = c.endlessAfter;
    ScannedPage page = read(1 << 20);
    EXPECT_NE(page.status, SANE_STATUS_GOOD);
    EXPECT_TRUE(page.pixels.empty());
    EXPECT_EQ(fake.cancels, 1);
    EXPECT_LT(fake.reads, 200);  // about 1 MB in 64 kB chunks, then it stops
  }
}

TEST(PageReader, ParametersThatMakeNoSenseAreRefused) {
  const std::vector<SANE_Parameters> cases = {
      params(SANE_FRAME_GRAY, 0, 4, 3, 8),       // no width
      params(SANE_FRAME_GRAY, 10, 4, 3, 8),      // a line shorter than its pixels
      params(SANE_FRAME_RGB, 2, 5, 3, 8),        // 2 colour pixels need 6 bytes
      params(SANE_FRAME_GRAY, 2, 2, -5, 8),      // negative lines other than -1
      params(SANE_FRAME_GRAY, 2, 2, 2, 12),      // a depth SANE does not have
      params(SANE_FRAME_GRAY, 2, 2, 2, 8),       // made no frame type below
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SANE_Parameters p = cases[i];
    if (i + 1 == cases.size()) {
      int notAFrame = 9;
      std::memcpy(&p.format, &notAFrame, sizeof notAFrame);
    }
    script({{p, std::vector<uint8_t>(64, 1)}});
    ScannedPage page = read();
    EXPECT_EQ(page.status, SANE_STATUS_INVAL) << i;
    EXPECT_EQ(fake.reads, 0);
  }
}

TEST(PageReader, ThreePassFramesAreJoinedIntoColour) {
  script({{params(SANE_FRAME_GREEN, 2, 2, 1, 8, false), {20, 21}},
          {params(SANE_FRAME_RED, 2, 2, 1, 8, false), {10, 11}},
          {params(SANE_FRAME_BLUE, 2, 2, 1, 8, true), {30, 31}}});
  ScannedPage page = read();
  EXPECT_EQ(page.status, SANE_STATUS_GOOD);
  EXPECT_EQ(page.format, SANE_FRAME_RGB);
  EXPECT_EQ(page.bytesPerLine, 6);
  EXPECT_EQ(page.pixels, (std::vector<uint8_t>{10, 20, 30, 11, 21, 31}));
}

TEST(PageReader, ThreePassFramesThatDoNotFitAreRefused) {
  const std::vector<std::vector<FakeFrame>> cases = {
      // Planes of different widths.
      {{params(SANE_FRAME_RED, 2, 2, 1, 8, false), {1, 2}},
       {params(SANE_FRAME_GREEN, 3, 3, 1, 8, false), {1, 2, 3}},
       {params(SANE_FRAME_BLUE, 2, 2, 1, 8), {1, 2}}},
      // A plane twice, the last frame without blue.
      {{params(SANE_FRAME_RED, 2, 2, 1, 8, false), {1, 2}},
       {params(SANE_FRAME_RED, 2, 2, 1, 8, false), {1, 2}},
       {params(SANE_FRAME_GREEN, 2, 2, 1, 8), {1, 2}}},
      // Line-art planes.
      {{params(SANE_FRAME_RED, 8, 1, 1, 1, false), {1}},
       {params(SANE_FRAME_GREEN, 8, 1, 1, 1, false), {1}},
       {params(SANE_FRAME_BLUE, 8, 1, 1, 1), {1}}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    script(cases[i]);
    ScannedPage page = read();
    EXPECT_EQ(page.status, SANE_STATUS_INVAL) << i;
    EXPECT_TRUE(page.pixels.empty()) << i;
  }
}

TEST(PageReader, TheLimitHoldsForTheWholeThreePassPage) {
  // Each 768 x 768 plane fits 1 MiB, the three together do not; nor does a page whose
  // first plane is small and whose later planes are large.
  const std::vector<uint8_t> plane(768 * 768, 9);
  const std::vector<std::vector<FakeFrame>> cases = {
      {{params(SANE_FRAME_RED, 768, 768, 768, 8, false), plane},
       {params(SANE_FRAME_GREEN, 768, 768, 768, 8, false), plane},
       {params(SANE_FRAME_BLUE, 768, 768, 768, 8), plane}},
      {{params(SANE_FRAME_RED, 768, 768, 10, 8, false), std::vector<uint8_t>(7680, 9)},
       {params(SANE_FRAME_GREEN, 768, 768, 768, 8, false), plane},
       {params(SANE_FRAME_BLUE, 768, 768, 768, 8), plane}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    script(cases[i]);
    ScannedPage page = read(1 << 20);
    EXPECT_EQ(page.status, SANE_STATUS_NO_MEM) << i;
    EXPECT_TRUE(page.pixels.empty()) << i;
    EXPECT_EQ(fake.cancels, 1) << i;
  }
  // The same planes within a limit that holds all three make one colour page.
  script(cases[0]);
  ScannedPage page = read(3 * 768 * 768);
  EXPECT_EQ(page.status, SANE_STATUS_GOOD);
  EXPECT_EQ(page.bytesPerLine, 3 * 768);
  EXPECT_EQ(page.pixels.size(), size_t{3} * 768 * 768);
}

TEST(PageReader, ProgressCountsThePageAndNeverPassesItsTotal) {
  struct Call {
    int64_t done, total;
  };
  const std::vector<std::vector<FakeFrame>> cases = {
      // Planes of one size: the total is the page's from the first frame on.
      {{params(SANE_FRAME_RED, 4, 4, 2, 8, false), std::vector<uint8_t>(8, 1)},
       {params(SANE_FRAME_GREEN, 4, 4, 2, 8, false), std::vector<uint8_t>(8, 2)},
       {params(SANE_FRAME_BLUE, 4, 4, 2, 8), std::vector<uint8_t>(8, 3)}},
      // A large first plane, then small ones (the page is refused at the end).
      {{params(SANE_FRAME_RED, 40, 40, 20, 8, false), std::vector<uint8_t>(800, 1)},
       {params(SANE_FRAME_GREEN, 4, 4, 2, 8, false), std::vector<uint8_t>(8, 2)},
       {params(SANE_FRAME_BLUE, 4, 4, 2, 8), std::vector<uint8_t>(8, 3)}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    script(cases[i]);
    std::vector<Call> calls;
    readPage(fakeApi(), nullptr, [&](int64_t done, int64_t total) {
      calls.push_back({done, total});
      return true;
    });
    ASSERT_FALSE(calls.empty()) << i;
    for (const Call& c : calls) EXPECT_LE(c.done, c.total) << i << ": " << c.done << " of " << c.total;
    for (size_t k = 1; k < calls.size(); ++k) EXPECT_GE(calls[k].done, calls[k - 1].done) << i;
  }
  EXPECT_EQ(fake.cancels, 1);  // the second page does not join
  script(cases[0]);
  std::vector<Call> calls;
  readPage(fakeApi(), nullptr, [&](int64_t done, int64_t total) {
    calls.push_back({done, total});
    return true;
  });
  EXPECT_EQ(calls.front().total, 24);
  EXPECT_EQ(calls.back().done, 24);
  EXPECT_EQ(calls.back().total, 24);
}

TEST(PageReader, ADeviceThatKeepsSendingNothingEndsThePage) {
  // Every read answers at once, GOOD, with no bytes: a blocking read never does that.
  FakeFrame silent{params(SANE_FRAME_GRAY, 4, 4, 4, 8), std::vector<uint8_t>(6, 1)};
  silent.endStatus = SANE_STATUS_GOOD;
  script({silent});
  ScannedPage page = read();
  EXPECT_EQ(page.status, SANE_STATUS_IO_ERROR);
  EXPECT_TRUE(page.pixels.empty());
  EXPECT_EQ(fake.cancels, 1);
  EXPECT_LT(fake.reads, 20000);
}

TEST(PageReader, CancelAndDeviceErrorsEndThePage) {
  SaneApi api = fakeApi();
  script({{params(SANE_FRAME_GRAY, 4, 4, 4, 8), std::vector<uint8_t>(16, 1)}});
  int calls = 0;
  ScannedPage cancelled = readPage(api, nullptr, [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, 16);
    EXPECT_LE(done, total);
    return ++calls < 2;
  });
  EXPECT_EQ(cancelled.status, SANE_STATUS_CANCELLED);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(fake.cancels, 1);

  FakeFrame jammed{params(SANE_FRAME_GRAY, 4, 4, 4, 8), std::vector<uint8_t>(6, 1)};
  jammed.endStatus = SANE_STATUS_JAMMED;
  script({jammed});
  ScannedPage page = read();
  EXPECT_EQ(page.status, SANE_STATUS_JAMMED);
  EXPECT_TRUE(page.hasParameters);
  EXPECT_EQ(fake.cancels, 1);

  script({});
  EXPECT_EQ(read().status, SANE_STATUS_NO_DOCS);
}

}  // namespace
