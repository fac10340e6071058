// The image dialog's filter entries and starting name.
#include "panorama/imagedlg_filter.h"

#include "panorama/paths.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int32_t filterIndexFor(const std::vector<FilterEntry>& filter, const std::string& fileName) {
  const std::string ext = upper(pathExt(fileName));
  for (size_t i = 0; i < filter.size(); ++i)
    if (!ext.empty() && upper(filterExtension(filter, static_cast<int32_t>(i) + 1)) == ext) return static_cast<int32_t>(i) + 1;
  return 1;
}

std::string initialFileName(const std::string& name, bool multiSelect) {
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) return name.size() > 4 ? name + "." : "";
  if (!multiSelect) return name;
  return pathFolder(name) + pathTitle(name);
}
