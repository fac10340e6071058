#pragma once
// The entry points of the module's UI library lvpanoui.so, looked up by name by the
// loader (panouiloader.cpp). Each checks that the toolkit runs before it shows anything.
// A new dialog adds one entry here, its definition in the library and its lookup in the
// loader.
#include <cstdint>
#include <string>

struct ImageDialogRequest;
struct PanoLink;

constexpr char kPanoUiLibrary[] = "lvpanoui.so";

// "lvPanoUiMessageBox": the module's message boxes (lv::NoticeHandler).
using PanoUiMessageBoxFunction = int (*)(const std::string& text, const std::string& caption, uint32_t type);
// "lvPanoUiHotspot": the hotspot dialog on link, owned by the window of the handle
// mainWindow (0: the program's top window); homePage is offered as a URL while no URL
// history is stored; picture, when given, is the image dialog's request (its filter, view
// mode and the module's logic) for choosing the link's picture, which the dialog completes
// with its caption and starting name on each choice. IDOK, IDCANCEL, 7 (Delete) or -1.
using PanoUiHotspotFunction = int (*)(uint32_t mainWindow, PanoLink* link, const char* homePage,
                                      ImageDialogRequest* picture);
