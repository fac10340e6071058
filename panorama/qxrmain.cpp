#include "panorama/qxrmain.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/panohost.h"
#include "panorama/panomessages.h"
#include "platform/handles.h"
#include "panorama/panomodule.h"
#include "platform/export.h"

namespace {

class PanoDesc : public ModuleDesc {
 public:
  const char* name() override { return "QXR Panorama"; }
  const char* description() override { return "QXR Panorama Handler"; }
  uint16_t version() override { return 0x0100; }
  QXRStream* instance() override { return &qxrMain(); }
};

// The module's application object: its construction and destruction (module load and
// unload) empty the per-program temporary folder.
struct ModuleApplication {
  ModuleApplication() { clearTempFolder(); }
  ~ModuleApplication() { clearTempFolder(); }
};

ModuleApplication& moduleApplication() {
  static ModuleApplication application;
  return application;
}

// Formats into the 256-byte message text; false (nothing written) when the text would
// not fit, so a long path is never cut into the name of another file.
bool formatMessage(char* buffer, const char* format, va_list args) {
  char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
  if (n < 0 || n > 255) {
    showMessage(0, "ERROR", "path too long: %.200s...", text);
    return false;
  }
  std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
  return true;
}

}  // namespace

CQXRmain& qxrMain() {
  static CQXRmain object;
  return object;
}

extern "C" LV_EXPORT ModuleDesc* GetQXRDesc() {
  static PanoDesc descriptor;
  moduleApplication();
  return &descriptor;
}

CQXRmain::CQXRmain() = default;
CQXRmain::~CQXRmain() = default;

int CQXRmain::init(char*, int parameter) {
  windowHandle = parameter;
  return 0;
}

int CQXRmain::close() {
  best.clear();
  images.clear();
  links.clear();
  closeOptionsSheet(*this, true);
  lvHandleRelease(workHandle, LV_HANDLE_IMAGE);
  workHandle = 0;
  return 0;
}

int CQXRmain::systemMessage(MSG* message) {
  if (!message) return 0;
  if (message->message == lv::WM_COMMAND) {
    int id = static_cast<int>(message->wParam & 0xFFFF);
    if (id == 57606 || id == 57607 || id == 57609) {
      traceLog("systemMessage WM_COMMAND ID_FILE_PRINT %d %d\n", id, static_cast<int>(message->lParam));
      // lParam is where the host wants the panorama image's handle written.
      if (message->lParam != 0) OnPrint(*this, reinterpret_cast<int32_t*>(message->lParam), id);
    }
  } else if (message->message == lv::WM_KEYDOWN && message->wParam == lv::VK_ESCAPE) {
    if (state == kStateStitching) state = kStateIdle;
    pressToolbarButton(kCmdStitching, false);
  }
  return 0;
}

int CQXRmain::handleCycle() {
  retryPendingExit();
  return stitchCycle(*this);
}

void CQXRmain::sendPath(const char* text) { bus->writePath(text); }
void CQXRmain::sendString(const char* text) { bus->writeString(text); }

void CQXRmain::sendPathf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = formatMessage(messageText, format, args);
  va_end(args);
  if (ok) bus->writePath(messageText);
}

void CQXRmain::sendStringf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = formatMessage(messageText, format, args);
  va_end(args);
  if (ok) bus->writeString(messageText);
}

void CQXRmain::showStatus(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = formatMessage(messageText, format, args);
  va_end(args);
  if (!ok) return;
  bus->writePath(":MAIN.SHOW.STATUS");
  bus->writeString(messageText);
}

void CQXRmain::showWindow() {
  bus->writePath(":MAIN.SHOW.WINDOW");
  bus->writeString("");
}

void CQXRmain::writeChar(int value) { bus->writeChar(value); }
void CQXRmain::writeShort(int value) { bus->writeShort(value); }
void CQXRmain::writeInt(int value) { bus->writeInt(value); }
void CQXRmain::writeFloat(float value) { bus->writeFloat(value); }
void CQXRmain::writeVector(const float v[3]) { bus->writeBytes(v, 12); }

int CQXRmain::readMouse() {
  mouseX = bus->readInt();
  mouseY = bus->readInt();
  mouseButton = bus->readInt();
  return 1;
}

std::string fileExt(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

float clampFloat(float value, float maximum) {
  if (value < 0) return 0;
  return value < maximum ? value : maximum;
}

float percentToScale(float p) {
  if (p == 0) return 0;
  return std::pow(10.0f, p * 0.02f - 1.0f);
}

float intOrFloat(uint32_t bits) {
  int32_t value = static_cast<int32_t>(bits);
  uint32_t magnitude = value < 0 ? 0u - bits : bits;
  if (bits == 0x80000000u || (magnitude & 0x7FFF0000u) != 0) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  return static_cast<float>(value);
}
