// The QuickTime notice's lookup in the module's UI library.
#include "panorama/qtnotice_show.h"

#include "panorama/ui_lookup.h"

int showQuickTimeNotice() {
  using Function = int (*)();
  auto show = reinterpret_cast<Function>(panoUiFunction("lvPanoUiQuickTimeNotice"));
  return show ? show() : -1;
}
