/*
 * Converts text between a code page and UTF-8 through one iconv helper; text made up of ASCII
 * alone skips iconv and comes back unchanged, whatever the code page.
 */
#include "datatree/lang/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string codePageName(int codePage) { return "CP" + std::to_string(codePage > 0 ? codePage : 1252); }

std::optional<std::string> convert(const std::string& text, const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text;
  std::string out(in.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) continue;
    // A byte sequence that is invalid or cut off at the end fails the whole text, so callers never
    // get half a conversion.
    if (errno != E2BIG) {
      ok = false;
      break;
    }
    // resize may move the buffer, so the count of bytes written is kept and outPtr rebuilt from
    // it; inPtr already stands after the converted part.
    std::size_t used = out.size() - outLeft;
    out.resize(out.size() * 2);
    outPtr = out.data() + used;
    outLeft = out.size() - used;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::optional<std::string> codePageToUtf8(const std::string& text, int codePage) {
  if (isAscii(text)) return text;
  return convert(text, "UTF-8", codePageName(codePage));
}

std::optional<std::string> utf8ToCodePage(const std::string& text, int codePage) {
  if (isAscii(text)) return text;
  return convert(text, codePageName(codePage), "UTF-8");
}
