#include "datatree/lang/printfconversions.h"

#include <algorithm>
#include <cctype>
#include <climits>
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

// A width or precision: "*" (reads an argument, perhaps at a position) or digits, whose
// value (saturated at LONG_MAX) goes to the largest count seen.
void takeCount(const std::string& f, std::size_t& i, std::string& entry, long& largest) {
  if (i < f.size() && f[i] == '*') {
    entry += '*';
    ++i;
    takePosition(f, i, entry);
    return;
  }
  long value = 0;
  for (; i < f.size() && isDigit(f[i]); ++i) {
    const int digit = f[i] - '0';
    value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
  }
  largest = std::max(largest, value);
}

// The conversions of a format (as conversionsOf) and its largest digit count.
std::string scanConversions(const std::string& f, long& largest) {
  largest = 0;
  std::string result;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    ++i;
    if (i < f.size() && f[i] == '%') continue;
    std::string entry;
    takePosition(f, i, entry);
    while (i < f.size() && std::strchr("-+ #0'I", f[i])) ++i;
    takeCount(f, i, entry, largest);
    if (i < f.size() && f[i] == '.') {
      ++i;
      takeCount(f, i, entry, largest);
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

}  // namespace

std::string conversionsOf(const std::string& f) {
  long largest = 0;
  return scanConversions(f, largest);
}

bool sameConversions(const std::string& a, const std::string& b) { return conversionsOf(a) == conversionsOf(b); }

bool countsWithin(const std::string& format, long limit) {
  long largest = 0;
  scanConversions(format, largest);
  return largest <= limit;
}

bool usableTranslatedFormat(const std::string& source, const std::string& translation) {
  return sameConversions(source, translation) && countsWithin(translation, kMaxTranslatedCount);
}
