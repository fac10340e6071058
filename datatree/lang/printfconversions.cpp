#include "datatree/lang/printfconversions.h"

#include <cctype>
#include <cstring>

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Digits followed by "$" (an argument position) at i: appended to the entry.
void takePosition(const std::string& f, std::size_t& i, std::string& entry) {
  std::size_t j = i;
  while (j < f.size() && isDigit(f[j])) ++j;
  if (j > i && j < f.size() && f[j] == '$') {
    entry += f.substr(i, j + 1 - i);
    i = j + 1;
  }
}

// A width or precision: "*" (reads an argument, perhaps at a position) or digits.
void takeCount(const std::string& f, std::size_t& i, std::string& entry) {
  if (i < f.size() && f[i] == '*') {
    entry += '*';
    ++i;
    takePosition(f, i, entry);
    return;
  }
  while (i < f.size() && isDigit(f[i])) ++i;
}

}  // namespace

std::string conversionsOf(const std::string& f) {
  std::string result;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    ++i;
    if (i < f.size() && f[i] == '%') continue;
    std::string entry;
    takePosition(f, i, entry);
    while (i < f.size() && std::strchr("-+ #0'I", f[i])) ++i;
    takeCount(f, i, entry);
    if (i < f.size() && f[i] == '.') {
      ++i;
      takeCount(f, i, entry);
    }
    while (i < f.size() && std::strchr("hlLqjzZt", f[i])) entry += f[i++];
    // An unfinished conversion at the end of the text is an entry of its own.
    char conversion = i < f.size() ? f[i] : '!';
    entry += conversion == 'i' ? 'd' : conversion;
    result += entry;
    result += ';';
  }
  return result;
}

bool sameConversions(const std::string& a, const std::string& b) { return conversionsOf(a) == conversionsOf(b); }
