// Undo and redo of link changes: the messages that restore or remove a link, handed to
// the track store, which sends them back to the module as "DATA.LINK" messages.
#include "bus.h"
#include "core/trace.h"
#include "panorama/links.h"
#include "panorama/qxrmain.h"

namespace {

const char* kindWord(int kind) {
  switch (kind) {
    case kStoreDelete: return "delete";
    case kStoreAdd: return "add";
    default: return "modify";
  }
}

// Every attribute of the link, under "LINK.<name>" (each message with a payload drops
// its own word again), then its update.
void writeRestore(CQXRmain& main, const char* pass, const PanoLink& link) {
  main.sendPathf(":TRACK.UNDO.SAVE.%s.DATA", pass);
  main.sendPathf("LINK.%s", link.name.c_str());
  sendLinkAttributes(main, link);
  main.sendPath("UPDATE");
  main.writeInt(1);
}

void writeRemoval(CQXRmain& main, const char* pass, const PanoLink& link) {
  main.sendPathf(":TRACK.UNDO.SAVE.%s.DATA", pass);
  main.sendPathf("LINK.%s.SELECT", link.name.c_str());
  main.writeInt(1);
  main.sendPathf("LINK.%s.DELETE", link.name.c_str());
  main.writeInt(1);
}

}  // namespace

void sendLinkAttributes(CQXRmain& main, const PanoLink& link) {
  main.sendPath("URL");
  main.sendString(link.url.c_str());
  main.sendString(link.target.c_str());
  main.sendPath("ALT");
  main.sendString(link.description.c_str());
  main.sendPath("TYPE");
  main.sendString(linkTypeWord(link.type));
  main.sendPath("COLOR");
  main.writeInt(static_cast<int>(link.colour));
  main.sendPath("IMAGE");
  main.sendString(link.imagePath.c_str());
  main.sendPath("ALPHA");
  main.writeChar(link.alpha);
  // Transparency first, then its switch: the order of the project files and of the
  // "DATA.LINK" decoder.
  main.sendPath("TRANSP");
  main.writeChar(link.transparency);
  main.writeChar(link.transparencyOn);
  main.sendPath("AREA");
  for (float a : link.area) main.writeFloat(a);
}

int storeLink(CQXRmain& main, int32_t index, int kind) {
  traceLog("storeLink %d %s\n", index, kindWord(kind));
  const PanoLink* link = linkAt(main, index);
  if (!link) return static_cast<int>(BUS_MALFORMED);
  for (const char* pass : {"REDO", "UNDO"}) {
    const bool redo = pass[0] == 'R';
    if (kind == kStoreModify)
      writeRestore(main, pass, redo ? *link : linkEditing().before);
    else if ((kind == kStoreAdd) == redo)
      writeRestore(main, pass, *link);
    else
      writeRemoval(main, pass, *link);
  }
  main.bus->writePath(":TRACK.UNDO.SAVE");
  main.writeInt(1);
  return 0;
}
