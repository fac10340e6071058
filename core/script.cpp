// The text script form of a message list: statements of a path and values, ";" or a
// line end between statements, "//" and "/* */" comments.
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "msglist.h"

namespace {
constexpr size_t kMaxToken = 1022;
constexpr size_t kMaxString = 255;

// Tabs and carriage returns become blanks, line ends become ";", comments vanish.
// A "//" right after a colon is part of a web address and stays; the wrapper's own
// leading colon (position 0) does not count, so a script may begin with a comment.
std::string prepare(const std::string& text) {
  enum class State { Text, LineComment, BlockComment } state = State::Text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    char afterNext = i + 2 < text.size() ? text[i + 2] : '\0';
    switch (state) {
      case State::Text:
        if (c == '\t' || c == '\r') {
          out += ' ';
        } else if (c == '\n') {
          out += ';';
        } else if (c == '/' && next == '*') {
          state = State::BlockComment;
          ++i;
        } else if (c == '/' && next == '/' && afterNext == '*') {
          state = State::BlockComment;
          i += 2;
        } else if (c == '/' && next == '/' && (i <= 1 || text[i - 1] != ':')) {
          state = State::LineComment;
          ++i;
        } else {
          out += c;
        }
        break;
      case State::LineComment:
        if (c == '\n') {
          out += ';';
          state = State::Text;
        }
        break;
      case State::BlockComment:
        if (c == '*' && next == '/') {
          state = State::Text;
          ++i;
        }
        break;
    }
  }
  return out;
}

class ScriptReader {
 public:
  explicit ScriptReader(const std::string& text) : s_(text) {}

  void readInto(MessageList& list) {
    for (;;) {
      skipAny(" ,=\";");
      std::string path = token();
      if (path.empty()) return;
      skipSeparators();
      MessageRecord record(path.c_str());
      std::vector<uint8_t> payload = values();
      if (!payload.empty()) record.setPayload(payload.data(), static_cast<int32_t>(payload.size()));
      list.append(std::move(record));
    }
  }

 private:
  unsigned char at(size_t i) const { return i < s_.size() ? static_cast<unsigned char>(s_[i]) : 0; }
  unsigned char cur() const { return at(p_); }
  bool atEnd() const { return p_ >= s_.size(); }

  void skipAny(const char* set) {
    while (!atEnd() && std::strchr(set, cur())) ++p_;
  }
  // Blanks and "=" any number of times, "," at most once.
  void skipSeparators() {
    bool comma = false;
    while (!atEnd()) {
      if (cur() == ' ' || cur() == '=') {
        ++p_;
      } else if (cur() == ',' && !comma) {
        comma = true;
        ++p_;
      } else {
        break;
      }
    }
  }

  static bool endsToken(unsigned char c) {
    // Bytes of 0x80 and above are ordinary characters (UTF-8 text).
    return c < 0x20 || c == 0x7f || c == ',' || c == '=' || c == '"' || c == ';';
  }

  // Characters up to a separator, at most kMaxToken; trailing blanks and quotes trimmed,
  // a quote that ended the token skipped.
  std::string token() {
    size_t start = p_;
    while (!atEnd() && !endsToken(cur()) && p_ - start < kMaxToken) ++p_;
    std::string text = s_.substr(start, p_ - start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '"')) text.pop_back();
    if (cur() == '"') ++p_;
    return text;
  }

  std::vector<uint8_t> values() {
    std::vector<uint8_t> payload;
    for (;;) {
      if (atEnd() || cur() == ';') return payload;
      unsigned char c = cur();
      if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')
        number(payload);
      else if (!text(payload))
        return payload;
      skipSeparators();
    }
  }

  bool isFloat() const {
    for (size_t i = p_; i < s_.size(); ++i) {
      char c = s_[i];
      if (c == '.') return true;
      if (c == ' ' || c == ',' || c == '=' || c == ';') return false;
    }
    return false;
  }

  // What follows a number up to its end: digits, signs and points.
  void skipNumberRest() {
    while (at(p_) && std::strchr("0123456789+-.", at(p_))) ++p_;
  }

  static void put32(std::vector<uint8_t>& payload, uint32_t value) {
    for (int i = 0; i < 4; ++i) payload.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  void number(std::vector<uint8_t>& payload) {
    if (cur() == '0' && (at(p_ + 1) == 'x' || at(p_ + 1) == 'X') && std::isxdigit(at(p_ + 2))) {
      size_t start = p_ + 2, end = start;
      while (std::isxdigit(at(end))) ++end;
      uint32_t value = 0;
      std::from_chars(s_.data() + start, s_.data() + end, value, 16);
      put32(payload, value);
      p_ = end;
      skipNumberRest();
      return;
    }
    bool isFloatValue = isFloat();
    const size_t start = p_;
    skipNumberRest();
    // No exponent part: the number is the run of digits, signs and points.
    std::string run = s_.substr(start, p_ - start);
    const char* first = run.c_str();
    if (*first == '+') ++first;
    const char* last = run.c_str() + run.size();
    if (isFloatValue) {
      float value = 0.0f;
      std::from_chars(first, last, value);
      uint32_t bits;
      std::memcpy(&bits, &value, 4);
      put32(payload, bits);
    } else {
      int64_t value = 0;
      std::from_chars(first, last, value);
      put32(payload, static_cast<uint32_t>(value));
    }
  }

  // A string value: an 8-bit length and its bytes. "" is a zero-length string; no
  // text before the statement's end is no value at all.
  bool text(std::vector<uint8_t>& payload) {
    skipAny(" ,=");
    bool quoted = cur() == '"';
    if (quoted) ++p_;
    if (!quoted && (atEnd() || endsToken(cur()))) return false;
    std::string value = token();
    if (value.size() > kMaxString) value.resize(kMaxString);
    payload.push_back(static_cast<uint8_t>(value.size()));
    payload.insert(payload.end(), value.begin(), value.end());
    return true;
  }

  const std::string& s_;
  size_t p_ = 0;
};
}  // namespace

void MessageList::parseScript(const char* script) {
  if (!script || !*script) return;
  // Wrapped in colons: the first path is absolute, and a script ending in a line end
  // returns the sender to the root with a last ":" statement.
  std::string text = prepare(std::string(":") + script + ":");
  ScriptReader(text).readInto(*this);
}
