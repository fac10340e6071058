/*
 * Turns a recorded message into positioned text lines. monitorText builds the header from the
 * record's path, then wraps the payload bytes in a small reader and lets findKind choose a layout
 * from the names. Depending on that choice the bytes go to drawStrings, drawItems or drawDump,
 * which number or label the rows and place them through a LineSink. The value readers do not check
 * their offsets, so a has test must come before a read.
 */
#include "viewer/monitor_lines.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/clocale.h"
#include "viewer/tree_nametree.h"
#include "viewer/view.h"

namespace {

constexpr int kTextX = 10;
constexpr int kHeaderY = 30;
constexpr int kFirstLineY = 90;
constexpr int kLineStep = 20;

// Little-endian values of the payload; reads past its end are refused.
class Payload {
 public:
  Payload(const uint8_t* bytes, int size) : bytes_(bytes), size_(size) {}
  int size() const { return size_; }
  // Subtracting from the size avoids the overflow that offset + length could have. With 10 bytes,
  // a length of 4 is accepted up to offset 6.
  bool has(int offset, int length) const { return offset >= 0 && length >= 0 && offset <= size_ - length; }
  uint8_t byte(int at) const { return bytes_[at]; }
  int16_t s16(int at) const { return static_cast<int16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
  int32_t s32(int at) const {
    // Each byte is widened to unsigned first, since shifting a high byte by 24 in a signed int
    // could reach the sign bit.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
                                (static_cast<uint32_t>(bytes_[at + 2]) << 16) |
                                (static_cast<uint32_t>(bytes_[at + 3]) << 24));
  }
  float f32(int at) const {
    const int32_t bits = s32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const uint8_t* bytes_;
  int size_;
};

template <class... Args>
std::string format(const char* pattern, Args... args) {
  // snprintf writes at most 255 characters and the terminator, so a longer row is cut short.
  char text[256];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

// count values read at at, at + step, ..., each in the monitor's number format.
std::string values(int at, int count, int step, const std::function<float(int)>& read) {
  std::string out;
  for (int i = 0; i < count; ++i) out += FormatSeconds(read(at + i * step));
  return out;
}

// How one kind is laid out: the header bytes read before the items, the item count
// that follows from them (or from the bytes), and how one item is read and drawn.
struct Kind {
  int header = 0;             // bytes of the header
  bool strings = false;       // items are length-prefixed strings; N is the line limit
  int itemSize = 0;           // bytes of one fixed-size item
  int linesPerItem = 1;
  // The item count from the header and the bytes after it.
  std::function<int(const Payload&)> count;
  // Line `line` (from 1) for the item at offset; sub is the line within the item.
  std::function<std::string(const Payload&, int offset, int line, int sub)> draw;
};

// The division drops a partial item at the end: 30 bytes with a 4-byte header and 12-byte items
// give 2, with 2 bytes left over.
int bytesAfter(const Payload& p, int header, int itemSize) { return (p.size() - header) / itemSize; }

Kind fixedKind(int header, int itemSize, std::function<int(const Payload&)> count,
               std::function<std::string(const Payload&, int, int, int)> draw) {
  Kind k;
  k.header = header;
  k.itemSize = itemSize;
  k.count = std::move(count);
  k.draw = std::move(draw);
  return k;
}

Kind byItems(int header, int itemSize, std::function<std::string(const Payload&, int, int, int)> draw) {
  return fixedKind(header, itemSize, [=](const Payload& p) { return bytesAfter(p, header, itemSize); },
                   std::move(draw));
}

Kind stringKind(int header) {
  Kind k;
  k.header = header;
  k.strings = true;
  return k;
}

std::string floatsLine(const Payload& p, int at, int n, const char* lead, int line) {
  return format(lead, line) + values(at, n, 4, [&](int o) { return p.f32(o); });
}

std::string scaledLine(const Payload& p, int at, int n, float scale, int line) {
  // The stored 16-bit integers become real values through one shared factor: 500 with a scale of
  // 0.01 comes to 5.
  return format("%02d. ", line) + values(at, n, 2, [&](int o) { return static_cast<float>(p.s16(o)) * scale; });
}

bool named(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// The kind of a recorded path by the last two components, then the parent's name, then
// its own name; false for the raw dump.
bool findKind(const std::string& parent, const std::string& own, const Payload& p, Kind& kind) {
  const std::string lastTwo = parent + "." + own;
  // These come before the tests on the own name: INFO.NODE has 2 bytes ahead of its strings, and
  // the later NODE test would take the first of them as a string length.
  if (named(lastTwo, {"INFO.MATERIAL", "INFO.LIGHT", "INFO.OBJECT", "INFO.NODE", "INFO.CAMERA"})) {
    kind = stringKind(2);
  } else if (named(lastTwo, {"INFO.TRACK", "CURRENT.FRAME"})) {
    kind = byItems(0, 2, [](const Payload& q, int at, int line, int) { return format("%03d.  %03d", line, q.s16(at)); });
  } else if (named(lastTwo, {"CURRENT.NODE", "CURRENT.CAMERA", "ENVIRONMENT.MAP"})) {
    kind = stringKind(0);
  } else if (parent == "LOCK" || named(own, {"HIDE", "SELF", "REFLECT", "SMOOTH"})) {
    kind = byItems(0, 1, [](const Payload& q, int at, int line, int) { return format("%02d.  %03d", line, q.byte(at)); });
  } else if (named(own, {"START", "RECT"})) {
    kind = byItems(0, 4, [](const Payload& q, int at, int line, int) { return format("%02d.  %03d", line, q.s32(at)); });
  } else if (named(own, {"HOTKEY", "OBJECT", "NODE", "CAMERA", "TARGET", "LOAD", "TYPE", "PARENT", "MAPNAME"})) {
    kind = stringKind(0);
  } else if (named(own, {"AMBIENT", "DIFFUSE", "SPECULAR"})) {
    kind = byItems(0, 4, [](const Payload& q, int at, int line, int) {
      return format("%02d.  %03d %03d %03d %03d", line, q.byte(at), q.byte(at + 1), q.byte(at + 2), q.byte(at + 3));
    });
  } else if (named(own, {"FOV", "RANGE", "ANGLE", "MULT"})) {
    kind = byItems(0, 4, [](const Payload& q, int at, int line, int) {
      return format("%02d.  %s", line, FormatSeconds(q.f32(at)));
    });
  } else if (own == "LMAT") {
    // One item is twelve floats drawn over four rows: the number alone, then the floats from
    // offsets 0, 16 and 32. Numbers count rows, not items, so a second item begins with 05.
    kind = byItems(0, 48, [](const Payload& q, int at, int line, int sub) {
      if (sub == 0) return format("%02d.", line);
      return values(at + (sub - 1) * 16, 4, 4, [&](int o) { return q.f32(o); });
    });
    kind.linesPerItem = 4;
  } else if (named(own, {"PIVOT", "VEL", "POS", "POSE", "MOVE", "DMOV"})) {
    kind = byItems(0, 12, [](const Payload& q, int at, int line, int) { return floatsLine(q, at, 3, "%02d. ", line); });
  } else if (named(own, {"TROT", "TMOV", "TCSL"})) {
    kind = fixedKind(2, 14, [](const Payload& q) { return q.s16(0); }, [](const Payload& q, int at, int line, int) {
      return format("%02d.  %03d ", line, q.s16(at)) + values(at + 2, 3, 4, [&](int o) { return q.f32(o); });
    });
  } else if (own == "THIDE") {
    kind = fixedKind(2, 3, [](const Payload& q) { return q.s16(0); }, [](const Payload& q, int at, int line, int) {
      return format("%02d.  %03d %d", line, q.s16(at), q.byte(at + 2));
    });
  } else if (own == "FACE") {
    kind = fixedKind(4, 8, [](const Payload& q) { return q.s32(0); }, [](const Payload& q, int at, int line, int) {
      return format("%02d.  %02d %d  %04d %04d %04d", line, q.byte(at), q.byte(at + 1), q.s16(at + 2), q.s16(at + 4),
                    q.s16(at + 6));
    });
  } else if (own == "FLINK") {
    // The header is read right here, ahead of the closing check, so it needs its own test.
    if (!p.has(0, 5)) return false;
    // The count also decides the width: from 256 on, each of an item's three numbers takes 2
    // bytes, below that 1 byte, so items have 6 or 3 bytes.
    const bool wide = p.s32(0) >= 256;
    const int b = p.byte(4);
    kind = fixedKind(5, wide ? 6 : 3, [](const Payload& q) { return q.s32(0); }, [=](const Payload& q, int at, int line, int) {
      if (wide) return format("%02d.  %02d  %04d %04d %04d", line, b, q.s16(at), q.s16(at + 2), q.s16(at + 4));
      return format("%02d.  %02d  %04d %04d %04d", line, b, q.byte(at), q.byte(at + 1), q.byte(at + 2));
    });
  } else if (own == "VERT") {
    // The 4 leading bytes are skipped and the count follows from the size, unlike UV, which reads
    // its count from them.
    kind = byItems(4, 12, [](const Payload& q, int at, int line, int) { return floatsLine(q, at, 3, "%02d. ", line); });
  } else if (own == "SVERT" || own == "SUV") {
    if (!p.has(0, 8)) return false;
    const float scale = p.f32(4);
    const int n = own == "SVERT" ? 3 : 2;
    // SVERT has three 16-bit values an item, 6 bytes; SUV has two, 4 bytes. scale and n are copied
    // into the lambda because it outlives them.
    kind = fixedKind(8, 2 * n, [](const Payload& q) { return q.s32(0); }, [=](const Payload& q, int at, int line, int) {
      return scaledLine(q, at, n, scale, line);
    });
  } else if (own == "UV") {
    kind = fixedKind(4, 8, [](const Payload& q) { return q.s32(0); }, [](const Payload& q, int at, int line, int) {
      return floatsLine(q, at, 2, "%02d. ", line);
    });
  } else if (own == "NORMAL") {
    kind = byItems(4, 1, [](const Payload& q, int at, int line, int) { return format("%02d.  %03d", line, q.byte(at)); });
  } else {
    return false;
  }
  // A header that the payload does not hold is not read: the payload is dumped instead.
  return p.has(0, kind.header);
}

std::string dumpLine(const Payload& p, int line) {
  const int at = line * 4;
  uint8_t b[4];
  // Bytes past the end count as 0, so a 5-byte payload gets a second row with one real byte and
  // three zeros.
  for (int i = 0; i < 4; ++i) b[i] = p.has(at + i, 1) ? p.byte(at + i) : 0;
  const uint32_t bits = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  int32_t asInt;
  float asFloat;
  std::memcpy(&asInt, &bits, sizeof asInt);
  std::memcpy(&asFloat, &bits, sizeof asFloat);
  std::string text;
  bool printable = false;
  // One byte of 20 hex or more is enough to fill the text column, where lower ones become dots: 41
  // 00 00 00 gives "A...". With none the column stays empty.
  for (uint8_t c : b) printable = printable || c >= 0x20;
  if (printable)
    for (uint8_t c : b) text += c >= 0x20 ? static_cast<char>(c) : '.';
  return format("%04X.  %02X %02X %02X %02X  %010d  %04.4e  %s", at, b[0], b[1], b[2], b[3], asInt,
                static_cast<double>(asFloat), text.c_str());
}

class LineSink {
 public:
  LineSink(MonitorText& out, int limit) : out_(out), limit_(limit) {}
  bool full() const { return drawn_ >= limit_; }
  int next() const { return drawn_ + 1; }
  void add(std::string text) {
    // drawn_ sets both the place and the number: the third row is added with drawn_ = 2, so it has
    // y = 130 and the number 3.
    out_.lines.push_back({kTextX, kFirstLineY + drawn_ * kLineStep, std::move(text)});
    ++drawn_;
  }
  void ellipsis() { out_.lines.push_back({kTextX, kFirstLineY + drawn_ * kLineStep, "..."}); }

 private:
  MonitorText& out_;
  int limit_;
  int drawn_ = 0;
};

void drawStrings(const Payload& p, int header, int limit, MonitorText& out) {
  LineSink sink(out, limit);
  int at = header;
  // The order matters: the length byte is tested before it is read, and then the characters it
  // promises. A string that runs past the end stops the list; one of length 0 gives a row with
  // only its number.
  while (!sink.full() && p.has(at, 1) && p.has(at + 1, p.byte(at))) {
    const int length = p.byte(at);
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(p.byte(at + 1 + i));
    sink.add(format("%02d.  %s", sink.next(), text.c_str()));
    at += 1 + length;
  }
}

void drawItems(const Payload& p, const Kind& kind, int limit, MonitorText& out) {
  const int n = kind.count(p);
  // When not everything fits, the last row is given up for the ellipsis: 15 one-row items and a
  // limit of 10 give nine rows and "...".
  const bool cut = n > limit;
  LineSink sink(out, cut ? limit - 1 : limit);
  int at = kind.header;
  // n may come from the payload itself, so has guards each item: a count larger than the bytes can
  // hold ends early, and a negative one draws nothing.
  for (int item = 0; item < n && !sink.full() && p.has(at, kind.itemSize); ++item, at += kind.itemSize)
    for (int sub = 0; sub < kind.linesPerItem && !sink.full(); ++sub) sink.add(kind.draw(p, at, sink.next(), sub));
  if (cut) sink.ellipsis();
}

void drawDump(const Payload& p, int limit, MonitorText& out) {
  // Rounds up to whole rows: 5 to 8 bytes give 2. The caller passes at least one byte.
  const int n = (p.size() - 1) / 4 + 1;
  const bool cut = n > limit;
  LineSink sink(out, cut ? limit - 1 : limit);
  for (int line = 0; line < n && !sink.full(); ++line) sink.add(dumpLine(p, line));
  if (cut) sink.ellipsis();
}

}  // namespace

MonitorText monitorText(const NameTree& record, int height) {
  // Must stand before the first formatting, since snprintf takes its decimal point from the
  // locale.
  lv::CLocaleScope cLocale;
  MonitorText out;
  std::string header = record.name();
  // The topmost node has no parent and is left out of the path; each step puts one more name in
  // front.
  for (const NameTree* up = record.parent(); up && up->parent(); up = up->parent()) header = up->name() + "." + header;
  const NameTree* payload = record.FindChild("");
  const bool hasPayload = payload && payload->size() > 0 && payload->bytes();
  if (hasPayload) header += format("  (size=%d)", payload->size());
  out.header = {kTextX, kHeaderY, header};
  if (!hasPayload) return out;
  // A view too low for any line (a limit of 0 or below) still shows "..." for items.
  const int limit = (height - 10) / 20 - 2;
  const Payload p(payload->bytes(), payload->size());
  const std::string parent = record.parent() ? record.parent()->name() : "";
  Kind kind;
  // After false, kind may already be filled in for a header the payload is too short for, so it is
  // used only on true.
  if (!findKind(parent, record.name(), p, kind))
    drawDump(p, limit, out);
  else if (kind.strings)
    drawStrings(p, kind.header, limit, out);
  else
    drawItems(p, kind, limit, out);
  return out;
}
