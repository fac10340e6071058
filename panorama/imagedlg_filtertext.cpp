// The image dialog's filter text and the wildcard the file control gets.
#include "panorama/imagedlg_filtertext.h"

#include <algorithm>
#include <cctype>

namespace {

std::string withoutStar(const std::string& pattern) {
  std::string s = pattern;
  if (const size_t semicolon = s.find(';'); semicolon != std::string::npos) s.resize(semicolon);
  if (!s.empty() && s[0] == '*') s.erase(0, 1);
  return s;
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

// The position where the file part of a name starts.
size_t fileStart(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::vector<FilterEntry> parseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  std::vector<std::string> parts = splitAt(filter, '|');
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  if (parts.size() == 1) {
    const std::string& text = parts[0];
    const size_t open = text.rfind('(');
    const size_t close = text.rfind(')');
    const std::string pattern =
        open != std::string::npos && close != std::string::npos && close > open ? text.substr(open + 1, close - open - 1)
                                                                                 : "*.*";
    entries.push_back({text, pattern});
    return entries;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

std::string filterExtension(const std::vector<FilterEntry>& filter, int32_t index) {
  if (filter.empty() || index < 1 || index > static_cast<int32_t>(filter.size())) return ".JPG";
  return withoutStar(filter[static_cast<size_t>(index) - 1].pattern);
}

std::string caseFoldedPattern(const std::string& pattern) {
  std::vector<size_t> letters;
  for (size_t i = 0; i < pattern.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(pattern[i]))) letters.push_back(i);
  auto spelled = [&](unsigned upperBits) {
    std::string s = pattern;
    for (size_t k = 0; k < letters.size(); ++k) {
      const auto c = static_cast<unsigned char>(s[letters[k]]);
      s[letters[k]] = static_cast<char>(upperBits >> k & 1 ? std::toupper(c) : std::tolower(c));
    }
    return s;
  };
  if (letters.empty()) return pattern;
  if (letters.size() > kCaseFoldLetters) return spelled(0) + ";" + spelled(~0u);
  std::string out;
  for (unsigned bits = 0; bits < 1u << letters.size(); ++bits) out += (bits ? ";" : "") + spelled(bits);
  return out;
}

std::string fileControlWildcard(const std::vector<FilterEntry>& filter) {
  std::string out;
  for (const FilterEntry& entry : filter) {
    std::string patterns;
    // The control lists a file once per pattern it matches: patterns that differ only
    // in case ("*.jpg;*.JPG") have the same spellings and are given once.
    std::vector<std::string> folded;
    for (const std::string& pattern : splitAt(entry.pattern, ';')) {
      if (pattern.empty()) continue;
      std::string key = pattern;
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (std::find(folded.begin(), folded.end(), key) != folded.end()) continue;
      folded.push_back(key);
      patterns += (patterns.empty() ? "" : ";") + caseFoldedPattern(pattern);
    }
    out += (out.empty() ? "" : "|") + entry.text + "|" + (patterns.empty() ? "*" : patterns);
  }
  return out;
}

std::string replaceExtension(const std::string& name, const std::string& extension) {
  const size_t start = fileStart(name);
  if (start >= name.size()) return name;
  const size_t dot = name.rfind('.');
  const size_t end = dot != std::string::npos && dot >= start ? dot : name.size();
  return name.substr(0, end) + extension;
}
