#pragma once
// Code-page text (the language file's) and the toolkit's UTF-8, converted with iconv.
#include <optional>
#include <string>

// Code-page text as UTF-8; nothing when a byte has no meaning in that code page.
// A code page of 0 or below is read as 1252.
std::optional<std::string> codePageToUtf8(const std::string& text, int codePage);
// UTF-8 as code-page text; nothing when a character has no place in the code page
// or the text is not UTF-8.
std::optional<std::string> utf8ToCodePage(const std::string& text, int codePage);
