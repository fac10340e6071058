#include "viewer/fullscreen.h"

#include "core/trace.h"
#include "irender.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "viewer/view.h"

namespace {

bool valid(IRender* engine) { return engine && engine->IsValid(); }

std::string engineText(IRender* engine) {
  const std::string* text = engine->GetErrorText();
  return text ? *text : std::string();
}


void reportOption(IRender* engine, FrameSite& frame, const char* name) {
  std::string text = engineText(engine);
  if (text.empty()) text = std::string(name) + ": Memory problems...";
  frame.showBox(text, lv::MB_ICONWARNING);
}

}  // namespace

ScreenRect frameRectForClient(const ScreenRect& client, const ScreenRect& frame, const ScreenRect& viewClient) {
  return ScreenRect{client.left - (viewClient.left - frame.left), client.top - (viewClient.top - frame.top),
                    client.right + (frame.right - viewClient.right), client.bottom + (frame.bottom - viewClient.bottom)};
}

void FullScreenSwitch::FitFrameToMode(IRender* engine, FrameSite& frame, IRender2* engine2) {
  if (!valid(engine)) return;
  if (!engine->IsFullscreen()) {
    if (haveRemembered_) frame.placeFrame(remembered_);
    return;
  }
  uint32_t width = 0, height = 0, bits = 0;
  if (engine->GetModeInfo(width, height, bits) != 0 || width == 0 || height == 0) return;
  // The device's origin on the desktop (the screen's without a second interface that
  // reports it) names the screen; the mode's pixels are scaled onto all of it, so a mode
  // smaller or larger than the screen still leaves the view covering it exactly.
  RenderDeviceInfo device;
  if (!engine2 || engine2->GetDeviceInfo(&device) != 0) device = RenderDeviceInfo();
  const ScreenRect wanted = frame.screenAt(device.left, device.top);
  // Widening by the windowed borders while the toolkit takes them away would push the
  // frame past the screen, and the frame's size limit would then cut the view short.
  frame.placeFrame(frame.viewFillsFrame() ? wanted : frameRectForClient(wanted, frame.frameRect(), frame.viewClientRect()));
}

void FullScreenSwitch::Toggle(IRender* engine, CViewWnd& view, FrameSite& frame) {
  if (!valid(engine)) return;
  const bool full = engine->IsFullscreen() != 0;
  if (full) {
    traceLog("Ready to enter Windowed...\n");
  } else {
    traceLog("Ready to enter Fullscreen...\n");
    remembered_ = frame.frameRect();
    haveRemembered_ = true;
  }
  ErrorStatus status = view.SetGdiMode(1);
  std::string failure;
  if (status.code == 0) {
    if (int32_t r = engine->FlipToFullscreen(full ? 0 : 1); r != 0) {
      status = ErrorStatus(r);
      // The status text already begins with "CAUSE: ".
      failure = engineText(engine) + (status.text.empty() ? "" : "\n" + status.text);
    }
    FitFrameToMode(engine, frame, view.engine2());
    ErrorStatus off = view.SetGdiMode(0);
    if (status.code == 0 && off.code != 0) status = off, failure = off.text;
  } else {
    failure = status.text;
  }
  if (status.code == 0) {
    traceLog("Switch succesfull!!!\n");
  } else if (engine->IsFullscreen()) {
    traceLog("%s\n", failure.c_str());
  } else {
    frame.showBox(failure, lv::MB_ICONWARNING);
  }
}

void FullScreenSwitch::Leave(IRender* engine, CViewWnd& view, FrameSite& frame) {
  if (valid(engine) && engine->IsFullscreen()) Toggle(engine, view, frame);
}

void FullScreenSwitch::SetScreenOptions(IRender* engine, FrameSite& frame, IRender2* engine2) {
  if (!valid(engine)) return;
  uint32_t w0 = 0, h0 = 0, b0 = 0, w1 = 0, h1 = 0, b1 = 0;
  engine->GetModeInfo(w0, h0, b0);
  if (engine->CallSetup() != 0) {
    reportOption(engine, frame, "SetScreenOptions");
    return;
  }
  engine->GetModeInfo(w1, h1, b1);
  if (w0 != w1 || h0 != h1) FitFrameToMode(engine, frame, engine2);
}

void FullScreenSwitch::SetRenderOptions(IRender* engine, FrameSite& frame) {
  if (!valid(engine)) return;
  if (engine->CallProperties() != 0) reportOption(engine, frame, "SetRenderOptions");
}
