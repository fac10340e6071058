// The link list: adding and finding links by name, and the links of a replayed file,
// which replace the list when the file closes.
#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/links.h"
#include "panorama/panomodule.h"
#include "panorama/qxrmain.h"
#include "platform/paths.h"

namespace {

bool hasLink(const CQXRmain& main, const std::string& name) {
  for (const PanoLink& link : main.links)
    if (link.name == name) return true;
  return false;
}

}  // namespace

LinkEditing& linkEditing() {
  static LinkEditing editing;
  return editing;
}

PanoLink* linkAt(CQXRmain& main, int32_t index) {
  if (index < 0 || index >= main.linkCount()) return nullptr;
  return &main.links[static_cast<size_t>(index)];
}

// A new link copies the selected one, or starts with the program's spot picture. It
// needs the view, which shows and places it. Its name is the first "Hotspot %d" free.
int32_t addLink(CQXRmain& main) {
  if (pano().view == 0) return -1;
  PanoLink link;
  if (const PanoLink* selected = linkAt(main, main.selectedLink)) {
    link = *selected;
  } else {
    link.imagePath = programFolder() + "Hotspot/Spot12.tga";
  }
  link.sceneRow = 0;
  for (int n = 1;; ++n) {
    std::string name = "Hotspot " + std::to_string(n);
    if (!hasLink(main, name)) {
      link.name = name;
      break;
    }
  }
  main.links.push_back(link);
  main.selectedLink = main.linkCount() - 1;
  linkEditing().dragMoves = 0;
  traceLog("addLink %s\n", link.name.c_str());
  return main.selectedLink;
}

int32_t findLink(CQXRmain& main, const std::string& name) {
  if (name.empty()) return -1;
  for (int32_t i = 0; i < main.linkCount(); ++i)
    if (main.links[static_cast<size_t>(i)].name == name) return i;
  int32_t index = addLink(main);
  if (index >= 0) main.links[static_cast<size_t>(index)].name = name;
  return index;
}

PanoLink& pendingLink(const std::string& name) {
  PanoLinkList& pending = pano().pendingLinks;
  for (PanoLink& link : pending)
    if (link.name == name) return link;
  pending.emplace_back();
  pending.back().name = name;
  return pending.back();
}

// The links of the file, in the order the file names them first, each with a new scene
// object.
int adoptPendingLinks(CQXRmain& main) {
  if (pano().pendingLinks.empty()) return static_cast<int>(BUS_NOTHING);
  main.links = std::move(pano().pendingLinks);
  pano().pendingLinks.clear();
  for (int32_t i = 0; i < main.linkCount(); ++i)
    if (main.links[static_cast<size_t>(i)].sceneRow == 0) updateLink(main, i, 1);
  return 0;
}
