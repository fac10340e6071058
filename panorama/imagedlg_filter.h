#pragma once
// The image dialog's filter and the name it starts with.
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kDefaultImageFilter = "JPEG Format (*.jpg)";

// One filter entry: what the list shows and its pattern ("*.jpg").
struct FilterEntry {
  std::string text;
  std::string pattern;
};
// A filter text in the framework's form: "text|pattern|text|pattern..." (a text alone
// carries its pattern in its parentheses).
std::vector<FilterEntry> parseFilter(const std::string& filter);
// The 1-based index of the first entry whose pattern without "*" equals the name's
// extension (both upper-cased), else 1.
int32_t filterIndexFor(const std::vector<FilterEntry>& filter, const std::string& fileName);
// The pattern of the index-th entry without its "*"; ".JPG" without a filter or for an
// index below 1.
std::string filterExtension(const std::vector<FilterEntry>& filter, int32_t index);
// The name the dialog starts with: with multiple selection the extension is left out; a
// name ending in a separator becomes that folder followed by "." when it is longer than
// 4 characters, else empty.
std::string initialFileName(const std::string& name, bool multiSelect);
// The name after a type change without multiple selection: the chosen extension in place
// of the old one.
std::string replaceExtension(const std::string& name, const std::string& extension);
