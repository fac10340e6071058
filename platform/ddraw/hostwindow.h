#pragma once
// The window the device layer draws into. An HWND is a handle (process-wide handle
// table) naming one HostWindow: the view window of the program, or a HeadlessWindow in
// memory for tests and batch runs. Presenting hands over finished pixels of the client
// area; the toolkit window blits them, the headless one keeps them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ddraw/ddtypes.h"
#include "platform/notice.h"  // the message box types and answers

namespace lv {

class HostWindow {
 public:
  virtual ~HostWindow() = default;
  // The client area: (0, 0, width, height).
  virtual RECT clientRect() const = 0;
  // Where the client area's top-left corner lies in screen coordinates.
  virtual POINT clientOrigin() const = 0;
  // Shows width x height pixels (0xXXRRGGBB: the top byte is ignored; top row first, pitch
  // in pixels) in the client area. The pixels may be the surface's own memory: they are
  // valid only during the call.
  virtual void present(const uint32_t* pixels, int width, int height, int pitch) = 0;
  virtual void setFullScreen(bool on) = 0;
  virtual bool isFullScreen() const = 0;
  virtual bool isKeyDown(uint32_t virtualKey) const = 0;
  virtual int messageBox(const std::string& text, const std::string& caption, uint32_t type) = 0;
  // What dialogs of this window take as their parent (a toolkit window, or null).
  virtual void* dialogParent() const = 0;
  // How many frames were presented so far (tests watch frames arrive).
  virtual int presentCount() const { return 0; }
  // Queues a window message for this window, as PostMessage does (the modules post keys
  // to the view); false when the window takes none.
  virtual bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)message, (void)wParam, (void)lParam;
    return false;
  }
};

// The live window behind a handle, or null.
HostWindow* hostWindowFromHandle(HWND window);

// A window in memory: a client area of a chosen size and place, keeping what was presented.
class HeadlessWindow final : public HostWindow {
 public:
  HeadlessWindow(int width, int height, POINT origin = {0, 0});
  ~HeadlessWindow() override;
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  HWND handle() const { return handle_; }
  void resize(int width, int height) { width_ = width, height_ = height; }
  void moveTo(POINT origin) { origin_ = origin; }
  void setKeyDown(uint32_t virtualKey, bool down);

  RECT clientRect() const override { return RECT{0, 0, width_, height_}; }
  POINT clientOrigin() const override { return origin_; }
  void present(const uint32_t* pixels, int width, int height, int pitch) override;
  void setFullScreen(bool on) override { fullScreen_ = on; }
  bool isFullScreen() const override { return fullScreen_; }
  bool isKeyDown(uint32_t virtualKey) const override;
  int messageBox(const std::string& text, const std::string& caption, uint32_t type) override;
  void* dialogParent() const override { return nullptr; }

  // The last presented frame, width() x height() pixels 0x00RRGGBB; empty before any.
  const std::vector<uint32_t>& frame() const { return frame_; }
  uint32_t pixel(int x, int y) const { return frame_.at(static_cast<size_t>(y) * frameWidth_ + x); }
  int frameWidth() const { return frameWidth_; }
  int frameHeight() const { return frameHeight_; }
  int presentCount() const override { return presents_; }
  // Texts of the message boxes shown, "caption: text" each.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  HWND handle_ = 0;
  int width_, height_;
  POINT origin_;
  bool fullScreen_ = false;
  std::vector<uint32_t> keysDown_;
  std::vector<uint32_t> frame_;
  int frameWidth_ = 0, frameHeight_ = 0, presents_ = 0;
  std::vector<std::string> messages_;
};

}  // namespace lv
