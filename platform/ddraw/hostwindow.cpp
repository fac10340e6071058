#include "platform/ddraw/hostwindow.h"

#include <algorithm>

#include "platform/handles.h"

namespace lv {

HostWindow* hostWindowFromHandle(HWND window) { return resolveHandle<HostWindow>(window, LV_HANDLE_WINDOW); }

HeadlessWindow::HeadlessWindow(int width, int height, POINT origin)
    : width_(width), height_(height), origin_(origin) {
  handle_ = lvHandleCreate(static_cast<HostWindow*>(this), LV_HANDLE_WINDOW);
}

HeadlessWindow::~HeadlessWindow() { lvHandleRelease(handle_, LV_HANDLE_WINDOW); }

void HeadlessWindow::setKeyDown(uint32_t virtualKey, bool down) {
  std::erase(keysDown_, virtualKey);
  if (down) keysDown_.push_back(virtualKey);
}

bool HeadlessWindow::isKeyDown(uint32_t virtualKey) const {
  return std::find(keysDown_.begin(), keysDown_.end(), virtualKey) != keysDown_.end();
}

void HeadlessWindow::present(const uint32_t* pixels, int width, int height, int pitch) {
  frameWidth_ = std::max(width, 0);
  frameHeight_ = std::max(height, 0);
  frame_.assign(static_cast<size_t>(frameWidth_) * frameHeight_, 0);
  for (int y = 0; y < frameHeight_; ++y) {
    const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    uint32_t* out = frame_.data() + static_cast<size_t>(y) * frameWidth_;
    for (int x = 0; x < frameWidth_; ++x) out[x] = row[x] & 0xFFFFFFu;
  }
  ++presents_;
}

int HeadlessWindow::messageBox(const std::string& text, const std::string& caption, uint32_t type) {
  messages_.push_back(caption + ": " + text);
  return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace lv
