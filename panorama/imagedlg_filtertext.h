#pragma once
// The image dialog's filter text and what it gives the window: its entries, the file
// control's case-blind wildcard and each entry's extension. Toolkit-free and without the
// module's other code, so that the module and its UI library each compile a copy.
#include <cstdint>
#include <string>
#include <vector>

// One filter entry: what the type choice shows and its pattern ("*.jpg").
struct FilterEntry {
  std::string text;
  std::string pattern;
};
// A filter text in the framework's form: "text|pattern|text|pattern..." (a text alone
// carries its pattern in its parentheses, "JPEG Format (*.jpg)").
std::vector<FilterEntry> parseFilter(const std::string& filter);
// The pattern of the index-th entry without its "*"; ".JPG" without a filter or for an
// index below 1 (or beyond the last entry).
std::string filterExtension(const std::vector<FilterEntry>& filter, int32_t index);
// Every spelling of a pattern's letters, joined by ";": the file control compares names
// with their case, and image files come as ".jpg" and ".JPG" alike. A pattern with more
// letters than kCaseFoldLetters gives its lower- and upper-case forms only.
std::string caseFoldedPattern(const std::string& pattern);
constexpr int kCaseFoldLetters = 5;
// The filter as the file control takes it: each entry's text, then its patterns
// (";"-separated in the entry) case-folded.
std::string fileControlWildcard(const std::vector<FilterEntry>& filter);
// The name with the extension in place of its own (added when it has none); a name
// without a file part stays as it is.
std::string replaceExtension(const std::string& name, const std::string& extension);
