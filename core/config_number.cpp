#include "core/config_number.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }
bool startsNumber(char c) { return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'o'; }
bool isNumberChar(char c) { return isDigit(c) || c == '+' || c == '-' || c == '.'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The standard decimal conversion (sign, digits, point, exponent), in the C locale.
bool readDecimal(const char* text, double* value, size_t* length) {
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Only digits or a point followed by a digit start a number ("-inf" does not).
  if (!(isDigit(*p) || (*p == '.' && isDigit(p[1])))) return false;
  double parsed = 0;
  auto result = std::from_chars(p, p + std::strlen(p), parsed, std::chars_format::general);
  if (result.ec == std::errc::invalid_argument) return false;
  if (result.ec == std::errc::result_out_of_range) parsed = std::numeric_limits<double>::max();
  *value = negative ? -parsed : parsed;
  *length = static_cast<size_t>(result.ptr - text);
  return true;
}

template <class T>
T truncateTo(double value) {
  if (std::isnan(value)) return 0;
  double t = std::trunc(value);
  if (t <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(t);
}

}  // namespace

int parseHexDigits(const char* text, int def, size_t* used) {
  uint32_t value = 0;
  size_t i = 0;
  for (; isHexDigit(text[i]); ++i) {
    value = value * 16 + static_cast<uint32_t>(isDigit(text[i]) ? text[i] - '0' : text[i] - 'a' + 10);
  }
  *used = i;
  return i == 0 ? def : static_cast<int>(value);
}

double parseConfigNumber(const char* text, double def, size_t* used) {
  size_t i = 0;
  for (;;) {
    while (text[i] != '\0' && !startsNumber(text[i])) ++i;
    if (text[i] == '\0') {
      *used = i;
      return def;
    }
    if (text[i] == 'o') {
      double value = text[i + 1] == 'n' ? 1 : 0;
      while (isLetter(text[i])) ++i;
      *used = i;
      return value;
    }
    if (text[i] == '0' && text[i + 1] == 'x') {
      size_t digits = 0;
      int value = parseHexDigits(text + i + 2, 0, &digits);
      *used = i + 2 + digits;
      return value;
    }
    double value = 0;
    size_t length = 0;
    if (readDecimal(text + i, &value, &length)) {
      i += length;
      while (isNumberChar(text[i])) ++i;
      *used = i;
      return value;
    }
    ++i;  // a lone sign or point: look further
  }
}

int32_t truncateToInt(double value) { return truncateTo<int32_t>(value); }
int16_t truncateToShort(double value) { return truncateTo<int16_t>(value); }
uint8_t truncateToByte(double value) {
  // A byte setting keeps the low eight bits of the integer, as a char store would.
  return static_cast<uint8_t>(static_cast<uint32_t>(truncateTo<int32_t>(value)) & 0xFF);
}
