#pragma once
// Number values of configuration lines, read in the C locale whatever the user's
// locale is: "on" and "off", "0x" hexadecimal, or a decimal number found after any
// text that cannot start one.
#include <cstddef>
#include <cstdint>

// Reads the first number in text; def when there is none. used receives the number
// of characters consumed.
double parseConfigNumber(const char* text, double def, size_t* used);
// Hexadecimal digits 0-9 and a-f at the start of text; def when there are none.
int parseHexDigits(const char* text, int def, size_t* used);

// A number stored into an integer setting: truncated towards zero, clamped to the
// type's range instead of overflowing.
int32_t truncateToInt(double value);
uint8_t truncateToByte(double value);
int16_t truncateToShort(double value);
