// Names typed or read: the image dialog's file box (split into names, each added to the
// list, OK decided, the numbered sequence looked up) in a work folder of three photos,
// and hotspot names from projects, whose picture files must stay one file name inside
// the output folder and whose page references stay relative addresses. The input's
// first line is the file box's text, the rest a hotspot name. Names that leave the work
// folder are not offered to the dialog.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/panobus.h"
#include "panorama/imagedlg_accept.h"
#include "panorama/imagedlg_list.h"
#include "panorama/panolink.h"
#include "panorama/save.h"
#include "panorama/webescape.h"

namespace {

void checkPictureName(const std::string& linkName) {
  PanoLink link;
  link.name = linkName;
  // The picture and its mask: the name with ".jpg" and ".gif".
  const std::string file = hotspotPictureName(link);
  const std::string picture = file + ".jpg";
  const bool single = !file.empty() && picture.find('/') == std::string::npos &&
                      picture.find('\0') == std::string::npos;
  // The page's reference to the picture: a relative address of one segment.
  const std::string address = urlEncode(file) + ".jpg";
  const bool relative = address.find('/') == std::string::npos && address.find(':') == std::string::npos &&
                        address.find('?') == std::string::npos && address.find('#') == std::string::npos;
  if (!single || !relative) {
    std::fprintf(stderr, "hotspot \"%s\" gives the picture \"%s\" (address \"%s\")\n", linkName.c_str(), file.c_str(),
                 address.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = lvfuzz::workFolder();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t line = text.find('\n');
  const std::string box = text.substr(0, line);
  const std::string linkName = line == std::string::npos ? "" : text.substr(line + 1);
  checkPictureName(linkName);

  // A text box holds no NUL; names that leave the work folder are not offered.
  if (box.find('\0') != std::string::npos || lvfuzz::leavesWorkFolder(box.data(), box.size())) return 0;
  ImageDialogList list;
  list.reset(folder);
  int added = 0;
  for (const std::string& name : splitFileBoxNames(box)) {
    if (++added > 8) break;
    list.addImageFile(name);
  }
  list.sort();
  const std::vector<std::string> names = splitFileBoxNames(box);
  const std::string chosen = names.empty() ? folder : folder + names.front();
  for (bool multi : {true, false}) {
    OkDecision decision = decideOk(list, multi, chosen, box);
    (void)decision;
  }
  return 0;
}
