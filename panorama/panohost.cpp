#include "panorama/panohost.h"

#include "core/trace.h"
#include "panorama/panomodule.h"
#include "platform/ddraw/hostwindow.h"
#include "platform/handles.h"
#include "platform/toolbar.h"

// The host's toolbar and view are reached through the handles of the MAIN.WINDOW
// messages. Without a host tool bar (batch mode, tests) the engine's state stays its own.
void pressToolbarButton(int32_t id, bool pressed) {
  auto* toolbar = lv::resolveHandle<lv::ToolbarWindow>(pano().toolbar, LV_HANDLE_TOOLBAR);
  if (!toolbar) return;
  if (traceLevel() > 1) traceLog("toolbar button %d %s\n", id, pressed ? "pressed" : "released");
  toolbar->sendMessage(lv::TB_PRESSBUTTON, static_cast<uintptr_t>(id), pressed ? 1 : 0);
}

void postKeyDown(uint32_t key) {
  auto* view = lv::resolveHandle<lv::HostWindow>(pano().view, LV_HANDLE_WINDOW);
  if (!view) return;
  if (traceLevel() > 1) traceLog("key %u for the view\n", key);
  view->postMessage(lv::WM_KEYDOWN, key, 1);
}
