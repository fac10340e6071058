// Image-set names and their "Recent File Data" lists: the bytes up to the first line
// feed are the set name (taken inside the work folder), the rest the list stored under
// it in the profile. The set is parsed as a set load does; the sequence and sort helpers
// run on the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/panobus.h"
#include "panorama/imageset.h"
#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t end = text.find('\n');
  const std::string name = text.substr(0, end);
  const std::string list = end == std::string::npos ? "" : text.substr(end + 1);
  if (lvfuzz::leavesWorkFolder(name.data(), name.size())) return 0;
  lvfuzz::PanoBus pano;
  const std::string setName = lvfuzz::workFolder() + name;
  lv::appProfile().setString(kRecentFileData, setName, list);
  PanoImageList images;
  int32_t rotation = 0, reverse = 0, fisheye = 0;
  qxrMain().setName = setName;
  parseSetName(qxrMain(), setName, images, rotation, reverse, fisheye);
  isImageSetName(setName);
  std::string next = name;
  for (int i = 0; i < 8 && !next.empty(); ++i) next = nextName(next, i % 2 ? 0 : next.size() / 2);
  std::vector<std::string> files;
  for (size_t at = 0; at <= list.size() && files.size() < 64;) {
    const size_t comma = list.find(',', at);
    files.push_back(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  sortSetFiles(files);
  lv::appProfile().removeValue(kRecentFileData, setName);
  return 0;
}
