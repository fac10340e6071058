#pragma once
// Reduces code-page text to plain ASCII, for a language whose code page differs from
// the system's: accented letters lose their accents, typographic quotes and dashes
// become their ASCII forms, every other byte from 0x80 becomes "-".
#include <string>

// Bytes below 0x80 stay. For the language "Polish" (exactly), 9F and BF become "z"
// and E6 becomes "c", as the letters of its code page are.
std::string transliterate(const std::string& text, const std::string& language);
