/*
 * Maps each byte from 0x80 up to one ASCII character through a 128-entry table, so the text keeps
 * its length. buildTable expands kReplacements into such a table, once for Polish and once for the
 * other languages, and transliterate picks one by the exact name.
 */
#include "datatree/lang/transliterate.h"

#include <array>

namespace {

struct Replacement {
  char to;
  const char* bytes;  // the code-page bytes that become it
};

// Each string lists bytes from 0x80 up and ends at its null byte; a lower byte would give
// buildTable a negative index.
constexpr Replacement kReplacements[] = {
    {' ', "\xA0\xA1\xBF"},
    {'"', "\x93\x94\xA8"},
    {'\'', "\x91\x92\xB4"},
    {'%', "\x89"},
    {'*', "\xB7"},
    {'+', "\x86"},
    {',', "\x82\x84"},
    {'.', "\x85"},
    {'<', "\x8B\xAB"},
    {'>', "\x9B\xBB"},
    {'^', "\x88"},
    {'~', "\x98"},
    {'|', "\xA6"},
    {'A', "\xC0\xC1\xC2\xC3\xC4\xC5\xC6"},
    {'C', "\xC7"},
    {'D', "\xD0"},
    {'E', "\xC8\xC9\xCA\xCB"},
    {'I', "\xCC\xCD\xCE\xCF"},
    {'L', "\xA3"},
    {'N', "\xD1"},
    {'O', "\xD2\xD3\xD4\xD5\xD6\xD8"},
    {'S', "\x8A"},
    {'U', "\xD9\xDA\xDB\xDC"},
    {'X', "\xD7"},
    {'Y', "\x9F\xDD"},
    {'Z', "\x8E"},
    {'a', "\xAA\xB9\xE0\xE1\xE2\xE3\xE4\xE5\xE6"},
    {'b', "\xDF\xFE"},
    {'c', "\xA2\xA9\xE7"},
    {'d', "\xF0"},
    {'e', "\xE8\xE9\xEA\xEB"},
    {'f', "\x83"},
    {'i', "\xEC\xED\xEE\xEF"},
    {'l', "\xB3"},
    {'n', "\xF1"},
    {'o', "\xF2\xF3\xF4\xF5\xF6\xF8"},
    {'p', "\xDE"},
    {'r', "\xAE"},
    {'s', "\x9A\x9C"},
    {'u', "\xF9\xFA\xFB\xFC"},
    {'y', "\xFD\xFF"},
    {'z', "\x9E"},
};

using Table = std::array<char, 128>;  // the replacement of bytes 0x80 to 0xFF

Table buildTable(bool polish) {
  Table table;
  table.fill('-');
  for (const Replacement& r : kReplacements)
    for (const char* b = r.bytes; *b; ++b) table[static_cast<unsigned char>(*b) - 0x80] = r.to;
  // Must follow the common rows, which have already set these three bytes to "Y", a blank and "a".
  if (polish) {
    table[0x9F - 0x80] = 'z';
    table[0xBF - 0x80] = 'z';
    table[0xE6 - 0x80] = 'c';
  }
  return table;
}

}  // namespace

std::string transliterate(const std::string& text, const std::string& language) {
  static const Table common = buildTable(false);
  static const Table polish = buildTable(true);
  const Table& table = language == "Polish" ? polish : common;
  std::string result = text;
  for (char& c : result) {
    // char may be signed, and E9 would then be negative and fail the comparison with 0x80.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) c = table[byte - 0x80];
  }
  return result;
}
