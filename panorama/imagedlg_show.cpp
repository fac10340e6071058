// The image dialog's lookup in the module's UI library.
#include "panorama/imagedlg_show.h"

#include "panorama/ui/imagedlg_entry.h"
#include "panorama/ui/panoui.h"
#include "panorama/ui_lookup.h"

int showImageDialog(ImageDialogRequest& request, uint32_t owner) {
  static PanoUiImageDialogFunction show = nullptr;
  if (!show) show = reinterpret_cast<PanoUiImageDialogFunction>(panoUiFunction("lvPanoUiImageDialog"));
  return show ? show(owner, &request) : panoui::kNotShown;
}
