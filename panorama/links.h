#pragma once
// What the hotspot files share: the link being edited, its scene records, the kinds of
// undo records and the drag mode of Move HotSpot. The operations the module object
// dispatches to are declared in commands.h.
#include <cstdint>

#include "panorama/panolink.h"

class CQXRmain;
class CDskTbl;
struct NodeTransform;

enum StoreLinkKind : int { kStoreDelete = 0, kStoreAdd = 1, kStoreModify = 2 };

// Module-wide hotspot values.
struct LinkEditing {
  // 1: a drag in Move HotSpot mode moves the selected link, 0: it resizes it.
  int32_t dragMoves = 1;
  // The link's values before the hotspot dialog opened (the "before" side of a modify).
  PanoLink before;
};
LinkEditing& linkEditing();

// The link at index, or null for an index outside the list.
PanoLink* linkAt(CQXRmain& main, int32_t index);
// Appends a new link (see addLink in links.cpp); its index, -1 without a view.
int32_t addLink(CQXRmain& main);

// The link's node transform when its scene row is a hotspot node of the attached scene:
// past the fixed and image nodes and inside the node array. Null otherwise.
NodeTransform* linkTransform(CQXRmain& main, const PanoLink& link);
// Distance of the first image node from the centre (the ring radius); 0 without a ring.
float firstImageDistance(CQXRmain& main);
// Puts the link's node where its area says: scale, rotation and position.
void placeLinkNode(CQXRmain& main, const PanoLink& link);

// The link's attributes as "DATA.LINK" messages relative to "LINK.<name>": URL, ALT,
// TYPE, COLOR, IMAGE, ALPHA, TRANSP, AREA.
void sendLinkAttributes(CQXRmain& main, const PanoLink& link);
// Records undo and redo for kind; 0xf0000004 for a bad index.
int storeLink(CQXRmain& main, int32_t index, int kind);
// Places a new link's area at the mouse position; 0xf0000004 for a bad index.
int setLink(CQXRmain& main, int32_t index);
// The Move HotSpot drag by the rotation (dx, dy); 1 when a link was changed.
int moveLink(CQXRmain& main, float dx, float dy);
// Replaces the link list by the pending links; 0xf0000001 when there are none.
int adoptPendingLinks(CQXRmain& main);
// The pending link of that name, added (fresh, named) when it is new.
PanoLink& pendingLink(const std::string& name);
