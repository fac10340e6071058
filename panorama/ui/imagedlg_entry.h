#pragma once
// The image dialog's entry point in the module's UI library.
#include <cstdint>

struct ImageDialogRequest;

// "lvPanoUiImageDialog": dialog 110 on the request over the window of the handle
// mainWindow (0: the program's top window): 1 (OK), 2 (Cancel) or -1 (not shown).
using PanoUiImageDialogFunction = int (*)(uint32_t mainWindow, ImageDialogRequest* request);
