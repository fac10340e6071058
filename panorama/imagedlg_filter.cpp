// The image dialog's filter entries and starting name.
#include "panorama/imagedlg_filter.h"

#include "panorama/paths.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string withoutStar(const std::string& pattern) {
  std::string s = pattern;
  if (const size_t semicolon = s.find(';'); semicolon != std::string::npos) s.resize(semicolon);
  if (!s.empty() && s[0] == '*') s.erase(0, 1);
  return s;
}

}  // namespace

std::vector<FilterEntry> parseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = filter.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(filter.substr(start, bar - start));
  parts.push_back(filter.substr(start));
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

int32_t filterIndexFor(const std::vector<FilterEntry>& filter, const std::string& fileName) {
  const std::string ext = upper(pathExt(fileName));
  for (size_t i = 0; i < filter.size(); ++i)
    if (!ext.empty() && upper(withoutStar(filter[i].pattern)) == ext) return static_cast<int32_t>(i) + 1;
  return 1;
}

std::string filterExtension(const std::vector<FilterEntry>& filter, int32_t index) {
  if (filter.empty() || index < 1 || index > static_cast<int32_t>(filter.size())) return ".JPG";
  return withoutStar(filter[static_cast<size_t>(index) - 1].pattern);
}

std::string initialFileName(const std::string& name, bool multiSelect) {
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return name.size() > 4 ? name + "." : "";
  if (!multiSelect) return name;
  return pathFolder(name) + pathTitle(name);
}

std::string replaceExtension(const std::string& name, const std::string& extension) {
  const std::string ext = pathExt(name);
  return name.substr(0, name.size() - ext.size()) + extension;
}
