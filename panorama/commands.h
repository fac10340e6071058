#pragma once
// The engine's operations that the module object dispatches to, grouped by concern.
// Each group lives in its own source files.
#include <cstdint>
#include <string>

#include "panorama/panoimage.h"

class CQXRmain;
class CDskTbl;
class CImage;
struct NodeTransform;
struct matrix;

// --- image set (imageset*.cpp, paths*.cpp) and scene builder (scenebuilder*.cpp) ---
#include "panorama/imageset.h"
#include "panorama/paths.h"
#include "panorama/scenebuilder.h"

// --- stitching (stitch*.cpp) ---
matrix updateNodeMatrix(NodeTransform& transform);
int moveImage(CQXRmain& main, float panChange, float tiltChange);
int correctLens(CQXRmain& main, float rangeChange, float tiltChange);
int tryImage(CQXRmain& main, float pan, float tilt);
int tryCorrection(CQXRmain& main, float pan, float tilt);
float pairScore(CQXRmain& main, int32_t i, int32_t j);
int clampCameraTilt(CQXRmain& main);
int findFacingImage(CQXRmain& main);
int OnStitching(CQXRmain& main);
// One step of auto stitching; the module object's idle step.
int stitchCycle(CQXRmain& main);
// Drags of the edit modes (x and y of the rotation vector).
void tiltLensDrag(CQXRmain& main, float x, float y);
void moveImageDrag(CQXRmain& main, float x, float y);

// --- brightness and tone (tone*.cpp) ---
int OnBlending(CQXRmain& main);

// --- composition (compose*.cpp), fisheye (fisheye*.cpp), image helpers ---
#include "panorama/compose.h"

// --- outputs (save*.cpp, output*.cpp, webpage*.cpp) ---
int save(CQXRmain& main, const std::string& name, int preview, int printMode);
int OnFileSave(CQXRmain& main, int ask);
int OnProjSave(CQXRmain& main, int ask);
int OnFileOpen(CQXRmain& main);
int OnProjOpen(CQXRmain& main);
int OnPreview(CQXRmain& main);
int OnPrint(CQXRmain& main, int32_t* imageOut, int32_t id);
// Opens the preview page written by OnPreview in the browser.
void openPreview(CQXRmain& main);

// --- hotspot links (links*.cpp; what the hotspot files share is in links.h) ---
int OnAddLink(CQXRmain& main);
int OnDelLink(CQXRmain& main);
int OnEditLink(CQXRmain& main);
int OnMoveLink(CQXRmain& main);
int OnScaleLink(CQXRmain& main);
// The index of the link of that name; a new name is added as a new link (needs the
// view). -1 for an empty name or when no link can be added.
int32_t findLink(CQXRmain& main, const std::string& name);
// Removes the link and its scene node, with undo unless noUndo; 0xf0000004 for a bad
// index or a link without a node.
int delLink(CQXRmain& main, int32_t index, int noUndo);
// Makes the link's scene object when it has none and brings it up to date; with undo
// (noUndo 0) a new object is recorded as added. 0xf0000004 for a bad index.
int updateLink(CQXRmain& main, int32_t index, int noUndo);
// index -1: picks the link under the cursor (main.linkUnderCursor); else selects that
// link and puts the cursor on it. 1 when a link is selected, else 0.
int selectLink(CQXRmain& main, int32_t index);
// The hotspot dialog on the selected link, and what its answer asks for.
void showLinkInfo(CQXRmain& main);
// The link under the cursor (mouse x, y), -1 none; also sets main.linkUnderCursor.
int32_t findLinkUnderCursor(CQXRmain& main);
// The undo record of a link placed in Create HotSpot mode.
void storeLinkAdded(CQXRmain& main, int32_t index);
// Places the selected link at the mouse (the click after the dialog's OK).
void placeLinkAtCursor(CQXRmain& main);
// The Move HotSpot drag by the x and y of the rotation vector.
void moveLinkDrag(CQXRmain& main, float x, float y);
// Pending links of a replayed file join the link list.
void joinPendingLinks(CQXRmain& main);

// --- option pages and info box ---
int OnInfo(CQXRmain& main);
int OnOptions(CQXRmain& main);
// Closes the open "Options" sheet: when the toolkit is idle, or at once (now).
void closeOptionsSheet(CQXRmain& main, bool now = false);
