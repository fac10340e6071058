#pragma once
// A view without a window: a surface of a chosen size whose posted commands and boxes
// are recorded, an engine that records its calls, and a bus with a recording stream.
#include <string>
#include <vector>

#include "bus.h"
#include "core/recordingstream.h"
#include "irender.h"
#include "viewer/portparent.h"
#include "viewer/view.h"

namespace viewtest {

class RecordingEngine : public IRender {
 public:
  int init(char*, int) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override { return 0; }
  int handleCycle() override { return 0; }
  int32_t Create(HWND, HWND, int, uint32_t, uint32_t, uint32_t) override { return 0; }

  // The arguments are dropped; only the call's name is kept.
  int32_t InitGroup(int, CDskTbl*) override { return note("InitGroup", 0); }
  int32_t InitViewports(int, CFRect*, unsigned short) override { return note("InitViewports", 0); }
  int IsValid() override { return valid ? 1 : 0; }
  int IsFullscreen() override { return fullScreen ? 1 : 0; }
  int32_t Restore() override { return note("Restore", restoreResult); }
  int32_t ClearRender() override { return note("ClearRender", 0); }
  int32_t Blit() override { return note("Blit", blitResult); }
  // The argument becomes part of the recorded name, so a test can tell the two directions apart; a
  // non-zero value counts as 1.
  int32_t FlipToGDI(int on) override { return note(on ? "FlipToGDI(1)" : "FlipToGDI(0)", flipResult); }
  int32_t RealizePalette() override { return note("RealizePalette", 0); }
  int32_t OnMove() override { return note("OnMove", 0); }
  int32_t OnResize() override { return note("OnResize", 0); }
  // The handle is cleared as well as refused, so a caller that ignores the result still finds no
  // device context.
  int32_t GetDC(HDC& dc) override {
    dc = 0;
    return note("GetDC", lv::render::kNotSupported);
  }
  // Points at the member itself, so a later change to text shows through a pointer fetched
  // earlier.
  const std::string* GetErrorText() override { return &text; }

  int32_t note(const char* call, int32_t result) {
    calls.push_back(call);
    return result;
  }

  bool valid = true;
  bool fullScreen = false;
  int32_t restoreResult = 0;
  int32_t blitResult = 0;
  int32_t flipResult = 0;
  std::string text;
  std::vector<std::string> calls;
};

// A second engine interface with one full-screen device: what it reports and the names
// it was asked to select.
class DeviceInterface final : public IRender2 {
 public:
  int ShadowsOn() override { return 0; }
  int32_t CastShadow(int, unsigned short, double) override { return 0; }
  int32_t DrawShadows(int) override { return 0; }
  int32_t GetDeviceInfo(RenderDeviceInfo* info) override {
    // A failure returns before info is written, so the caller's record keeps its old contents.
    if (infoResult != 0) return infoResult;
    *info = RenderDeviceInfo();
    // copy writes no terminating zero, so one byte is held back from the count and a longer name
    // is cut.
    name.copy(info->name, sizeof(info->name) - 1);
    info->left = left, info->top = top;
    return 0;
  }
  int32_t SelectFullscreenDevice(const char* wanted) override {
    // Recorded before the result is returned, so refused selections are listed too.
    selected.push_back(wanted);
    return selectResult;
  }
  int32_t Operation5() override { return 0; }
  int32_t Operation6() override { return 0; }

  std::string name = "Second Card";
  int32_t left = 0, top = 0;
  int32_t infoResult = 0, selectResult = 0;
  std::vector<std::string> selected;
};

class FakeSurface final : public ViewSurface {
 public:
  int clientWidth() const override { return width; }
  int clientHeight() const override { return height; }
  bool isIconic() const override { return iconic; }
  bool keyDown(uint32_t key) const override {
    for (uint32_t k : keys)
      if (k == key) return true;
    return false;
  }
  void postCommand(int id) override { commands.push_back(id); }
  // Only the text is kept; every box gets the same answer until the test changes it.
  int messageBox(const std::string& text, const std::string&, uint32_t) override {
    boxes.push_back(text);
    return answer;
  }
  QXRManager* bus() const override { return busPointer; }
  PortParent& portParent() override { return ports; }
  CPort* capturingPort() const override { return ports.capture(); }
  CDskTbl* currentScene() const override { return scene; }

  CDskTbl* scene = nullptr;
  int width = 640, height = 480;
  bool iconic = false;
  std::vector<uint32_t> keys;
  std::vector<int> commands;
  std::vector<std::string> boxes;
  int answer = 1;
  QXRManager* busPointer = nullptr;
  PortHost ports;
};

// The paths a recording stream saw, with their int payloads ("MAIN.SCREEN.SIZE 640 480").
inline std::vector<std::string> deliveredPaths(const RecordingStream& stream) {
  std::vector<std::string> out;
  for (const RecordedDelivery& d : stream.deliveries) {
    std::string line = d.path;
    // Whole groups of four bytes only: a payload of 6 bytes gives one number and its last two
    // bytes are left out.
    for (size_t i = 0; i + 4 <= d.payload.size(); i += 4) {
      // Lowest byte first: 128, 2, 0, 0 gives 128 + 2 * 256 = 640. The top byte is widened to
      // unsigned before the shift, so negative values come through, four bytes of 255 giving -1.
      int32_t value = static_cast<int32_t>(d.payload[i] | (d.payload[i + 1] << 8) | (d.payload[i + 2] << 16) |
                                           (static_cast<uint32_t>(d.payload[i + 3]) << 24));
      line += " " + std::to_string(value);
    }
    out.push_back(line);
  }
  return out;
}

}  // namespace viewtest
