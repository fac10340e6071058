#pragma once
// The engine module's dialogs, seen from the module. The dialogs live in the module's UI
// library (lvpanoui.so beside the module), which links the toolkit; the module does not.
// The library is opened by absolute path the first time a dialog is wanted, and only
// while the program's toolkit runs (its application object exists and is a GUI one), so
// batch runs, tools and tests without a window never load it or the toolkit's display.
// Once open it stays for the rest of the process and the module's messages to the user
// (showMessage) are shown as its message boxes.
#include <cstdint>
#include <string>

#include "panorama/panolink.h"

struct ImageDialogRequest;

namespace panoui {

// Returned when no dialog could be shown (no toolkit running, library missing).
constexpr int kNotShown = -1;
// The hotspot dialog's Delete button.
constexpr int kDeleteAnswer = 7;

// Opens the library when the toolkit runs; true when it is open.
bool ready();
// Runs the hotspot dialog modally on link, which it changes only on OK, over the window
// of the handle owner (the host's main window; 0: the program's top window): IDOK,
// IDCANCEL, kDeleteAnswer, or kNotShown. homePage is offered while no URL is remembered;
// the picture of an IMAGE link is chosen in the image dialog on the request picture.
int hotspotDialog(PanoLink& link, uint32_t owner, const std::string& homePage, ImageDialogRequest& picture);

}  // namespace panoui
