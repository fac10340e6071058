#pragma once
// Shows the image dialog of the module's UI library, when the toolkit runs.
#include <cstdint>

#include "panorama/imagedlg_logic.h"

// 1 (OK), 2 (Cancel), or panoui::kNotShown when no dialog can be shown.
int showImageDialog(ImageDialogRequest& request, uint32_t owner);
