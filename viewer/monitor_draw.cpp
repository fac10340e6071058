/*
 * Paints the monitor's text over the view through a device context borrowed from the render
 * engine: it asks for the next frame, gets the context, lays out the text and writes it line by
 * line.
 */
#include "viewer/monitor_draw.h"

#include "core/errorstatus.h"
#include "core/trace.h"
#include "irender.h"
#include "platform/ddraw/gdi.h"
#include "platform/handles.h"
#include "viewer/monitor_lines.h"
#include "viewer/monitor_record.h"
#include "viewer/view.h"

namespace {
constexpr COLORREF kYellow = 0x0000FFFF;  // 0x00BBGGRR: red 255, green 255, blue 0

void drawLine(HDC dc, const MonitorLine& line) {
  TextOutA(dc, line.x, line.y, line.text.c_str(), static_cast<int>(line.text.size()));
}
}  // namespace

std::string DrawMonitor(CViewWnd& view, int width, int height) {
  (void)width;
  const NameTree* record = monitorRecord();
  IRender* engine = view.engine();
  if (!record || !engine || !engine->IsValid()) return "";
  // Asked for before GetDC, so a frame whose context fails is still followed by another try.
  view.Redraw();
  uint32_t handle = 0;
  if (const int32_t result = engine->GetDC(handle); result != 0) {
    const std::string* text = engine->GetErrorText();
    std::string cause;
    ErrorStatus status(result);
    traceLog("%s%s%s", text ? text->c_str() : "", status.cause(cause) ? "\n" : "", cause.c_str());
    return "";
  }
  if (HDC dc = lv::resolveHandle<HDC__>(handle, LV_HANDLE_DEVICE_CONTEXT)) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kYellow);
    const MonitorText text = monitorText(*record, height);
    drawLine(dc, text.header);
    for (const MonitorLine& line : text.lines) drawLine(dc, line);
  }
  // Pairs with the successful GetDC above, so it also runs when the handle resolves to no context.
  engine->ReleaseDC();
  return "";
}
