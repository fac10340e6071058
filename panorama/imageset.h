#pragma once
// The image set: naming, finding its files, opening and measuring it, rebuilding it from
// an attached scene, and the editing commands on it.
#include <cstdint>
#include <string>
#include <vector>

#include "panorama/panoimage.h"

class CQXRmain;

// The profile section that keeps each set's files and options, keyed by the set name.
constexpr const char* kRecentFileData = "Recent File Data";
// The most images a numbered sequence ("first#n.ext") may name.
constexpr int32_t kMaxSequenceCount = 9999;

int loadImageSet(CQXRmain& main);
int parseSetName(CQXRmain& main, const std::string& name, PanoImageList& list, int32_t& rotation,
                 int32_t& reverse, int32_t& fisheye);
int openImages(CQXRmain& main, PanoImageList& list);
int measureImages(CQXRmain& main, PanoImageList& list);
// The ":MAIN.ATTACH" handler: the table the handle names becomes the module's scene.
int rebuildFromScene(CQXRmain& main, uint32_t tableHandle);
int OnFileNew(CQXRmain& main);
int OnSelect(CQXRmain& main);
int OnDelete(CQXRmain& main);
int OnMoveL(CQXRmain& main);
int OnMoveR(CQXRmain& main);
int swapImages(CQXRmain& main, int32_t i, int32_t j, int noUndo);
int swapByName(CQXRmain& main, const std::string& name1, const std::string& name2);
int showContextMenu(CQXRmain& main);
// The name after text in a numbered sequence (its first length characters, all with
// length 0); "" at the end of the sequence.
std::string nextName(const std::string& text, size_t length);

// The files of a wildcard set in the order the set takes them: name order (without
// regard to case, then exact), then the exchange rule of the set's sort.
std::vector<std::string> sortSetFiles(std::vector<std::string> files);
// A file name as one item of a stored "Recent File Data" list: ',', '=' and '\' get a
// backslash before them, so the list reads back into the same names.
std::string escapeListItem(const std::string& item);
// The image formats the engine opens as sets; other names are the host's (panoramas,
// projects). The substring test of the extension list also lets a name without
// extension through.
bool isImageSetName(const std::string& path);
// A whole panorama: wider than 1.7 times its height.
bool isWholePanorama(int32_t width, int32_t height);
