#include "panorama/webescape.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string jsEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    unsigned char u = static_cast<unsigned char>(c);
    // U+2028 and U+2029 in UTF-8: E2 80 A8 and E2 80 A9.
    if (u == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '<': out += "\\x3C"; break;
      case '>': out += "\\x3E"; break;
      case '&': out += "\\x26"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02X", u);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out;
}

namespace {

// The bytes of the blank or line end at the front of text that the script viewer's
// String.trim() removes before it looks at an address (ASCII blanks, and in UTF-8 the
// no-break spaces, the Unicode spaces and line separators and the byte order mark); 0
// for none.
size_t scriptBlankAt(std::string_view text) {
  static const std::string_view kWide[] = {
      "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
      "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
      "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
      "\xEF\xBB\xBF"};
  if (text.empty()) return 0;
  if (text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r')) return 1;
  for (std::string_view blank : kWide)
    if (text.substr(0, blank.size()) == blank) return blank.size();
  return 0;
}

}  // namespace

bool pageFollowsUrl(std::string_view url) {
  // As the viewer reads it: trimmed first, then without tabs and line breaks, then
  // without the control characters and blanks left in front.
  while (size_t n = scriptBlankAt(url)) url.remove_prefix(n);
  std::string seen;
  for (char c : url)
    if (c != '\t' && c != '\n' && c != '\r') seen += c;
  size_t start = 0;
  while (start < seen.size() && static_cast<unsigned char>(seen[start]) <= 0x20) ++start;
  seen.erase(0, start);
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (seen.empty() || !isAlpha(seen[0])) return true;
  size_t end = 1;
  while (end < seen.size() && (isAlpha(seen[end]) || (seen[end] >= '0' && seen[end] <= '9') ||
                               (seen[end] != '\0' && std::strchr("+-.", seen[end]) != nullptr)))
    ++end;
  if (end >= seen.size() || seen[end] != ':') return true;
  std::string scheme = seen.substr(0, end);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

std::string urlEncode(std::string_view text) {
  // ":" is encoded too: a relative address whose first segment holds one ("c:room.jpg",
  // "javascript:x.jpg") would be read as an address of that scheme.
  static const char kKept[] = "-._~!$()*+,;=@";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                (u != 0 && std::strchr(kKept, c) != nullptr);
    if (kept) {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}
