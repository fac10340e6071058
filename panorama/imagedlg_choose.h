#pragma once
// The two ways the module asks for files through the image dialog: a new image set
// (multiple selection, "New") and a panorama or project name (the file prompt).
#include <string>

class CQXRmain;

// Chooses and opens a new image set; 0, 0xf0000001 (cancelled, nothing chosen, no
// dialog) or 0xf0000004.
int chooseImageSet(CQXRmain& main);
// The file prompt through the dialog: 1 on OK (file holds the chosen path), 0 on Cancel
// and when no dialog can be shown.
int promptFileName(CQXRmain& main, std::string& file, const std::string& filter, const std::string& extension,
                   int open);
