// Record framing, payload values and animation tracks of the tagged scene stream writer.
#include "scene/xqlwriter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/trace.h"
#include "filelib/vfile.h"
#include "scene/xqlformat.h"

TaggedSceneWriter::TaggedSceneWriter(CVFile& file, CDskTbl& table) : file_(file), table_(table) {
  context_.parse(":DATA");  // the importer's usual path; only the nesting below it matters
}

const std::string& TaggedSceneWriter::streamPath() const { return file_.GetPath(); }

void TaggedSceneWriter::put(const void* data, size_t n) {
  if (n && file_.Write(data, n) != n) failed_ = true;
}

void TaggedSceneWriter::finishRecord() {
  if (placeholder_ <= 0) return;
  const int64_t here = file_.Tell();
  const int64_t size = here - placeholder_ - 4;
  if (size < 0) return;
  if (size > INT32_MAX) {
    failed_ = true;
    return;
  }
  unsigned char bytes[4];
  xql::putInt32(bytes, static_cast<int32_t>(size));
  if (file_.Seek(placeholder_, CVFile::fromStart) != placeholder_) {
    failed_ = true;
    return;
  }
  put(bytes, 4);
  if (file_.Seek(here, CVFile::fromStart) != here) failed_ = true;
}

void TaggedSceneWriter::beginRecord(std::string_view tag) {
  finishRecord();
  if (tag.size() > xql::kMaxTag) tag = tag.substr(0, xql::kMaxTag);
  const auto length = static_cast<unsigned char>(tag.size());
  put(&length, 1);
  put(tag.data(), tag.size());
  placeholder_ = file_.Tell();
  const unsigned char zero[4] = {};
  put(zero, 4);
}

void TaggedSceneWriter::beginRecord(std::string_view first, std::string_view second) {
  std::string tag(first);
  tag += '.';
  tag += second;
  beginRecord(tag);
}

bool TaggedSceneWriter::finish() {
  finishRecord();
  return !failed_;
}

void TaggedSceneWriter::writeChar(int value) {
  const auto b = static_cast<uint8_t>(value);
  put(&b, 1);
}

void TaggedSceneWriter::writeShort(int value) {
  const auto v = static_cast<uint16_t>(value);
  const unsigned char bytes[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
  put(bytes, 2);
}

void TaggedSceneWriter::writeInt(int32_t value) {
  unsigned char bytes[4];
  xql::putInt32(bytes, value);
  put(bytes, 4);
}

void TaggedSceneWriter::writeFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  writeInt(static_cast<int32_t>(bits));
}

void TaggedSceneWriter::writeColour(uint8_t red, uint8_t green, uint8_t blue) {
  writeInt(xql::colourValue(red, green, blue));
}

void TaggedSceneWriter::writeVector(const CVector& v) {
  writeFloat(v.x);
  writeFloat(v.y);
  writeFloat(v.z);
}

void TaggedSceneWriter::writeString(std::string_view text) {
  if (text.size() > 255) text = text.substr(0, 255);
  writeChar(static_cast<int>(text.size()));
  put(text.data(), text.size());
}

int TaggedSceneWriter::openBlock(std::string_view first, std::string_view second) {
  std::string tag(first);
  tag += '.';
  tag += second;
  if (tag.size() > xql::kMaxTag) tag.resize(xql::kMaxTag);
  beginRecord(tag);
  const int before = context_.count();
  context_.parse(tag.c_str());
  return context_.count() - before;
}

void TaggedSceneWriter::closeBlock(int levels) {
  if (levels <= 0) return;
  beginRecord(std::string(static_cast<size_t>(levels), '.'));
  context_.pop(levels);
}

namespace {
float absSum(const CVector& v) { return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z); }
}  // namespace

int TaggedSceneWriter::WriteKeyTrack(std::string_view tag, const CVector* p, int c, bool log) {
  if (c < 2) return 0;
  std::vector<bool> marked(static_cast<size_t>(c), false);
  if (c == 2) {
    // Two keys that differ are a motion of their own; a reader rebuilds it from both.
    if (absSum(p[1] - p[0]) == 0.0f) return 0;
    marked[1] = true;
  }
  int a = 0;
  bool moving = false;
  for (int j = 2; j < c; ++j) {
    const CVector slope = (p[j] - p[a]).Divide(static_cast<float>(j - a));
    const float s = absSum(slope);
    if (!(s > 0.00001f || moving)) continue;
    moving = true;
    if (j == c - 1) marked[static_cast<size_t>(j)] = true;
    for (int k = a + 1; k < j; ++k) {
      const CVector predicted = p[a] + slope.Scale(static_cast<float>(k - a));
      if (absSum(predicted - p[k]) > s) {
        marked[static_cast<size_t>(j - 1)] = true;
        a = j - 1;
        break;
      }
    }
  }
  int count = 0;
  for (int k = 1; k < c; ++k) count += marked[static_cast<size_t>(k)] ? 1 : 0;
  if (count == 0) return 0;
  marked[0] = true;
  ++count;
  beginRecord(tag);
  writeShort(count);
  for (int k = 0; k < c; ++k) {
    if (!marked[static_cast<size_t>(k)]) continue;
    writeShort(k);
    writeVector(p[k]);
    if (log) traceLog("%d. %0.2f %0.2f %0.2f\n", k, p[k].x, p[k].y, p[k].z);
  }
  return count;
}

void TaggedSceneWriter::WriteHideTrack(std::string_view tag, const uint8_t* h, int c) {
  int changes = 0;
  uint8_t previous = 0;
  for (int k = 0; k < c; ++k) {
    if (h[k] != previous) ++changes;
    previous = h[k];
  }
  if (changes == 0) return;
  beginRecord(tag);
  writeShort(changes);
  previous = 0;
  for (int k = 0; k < c; ++k) {
    if (h[k] == previous) continue;
    writeShort(k);
    writeChar(h[k]);
    previous = h[k];
  }
}
