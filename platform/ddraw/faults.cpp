#include "platform/ddraw/faults.h"

#include <cstdlib>
#include <cstdio>
#include <optional>

#include "platform/ddraw/d3d.h"

namespace lv::dd {

namespace {

std::optional<DeviceFaults>& plan() {
  static std::optional<DeviceFaults> faults;
  return faults;
}

bool parseNumber(const std::string& text, uint32_t& value) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  value = v;
  return true;
}

bool parseMode(const std::string& text, ModeSize& mode) {
  size_t x1 = text.find('x');
  size_t x2 = x1 == std::string::npos ? std::string::npos : text.find('x', x1 + 1);
  if (x2 == std::string::npos) return false;
  return parseNumber(text.substr(0, x1), mode.width) && parseNumber(text.substr(x1 + 1, x2 - x1 - 1), mode.height) &&
         parseNumber(text.substr(x2 + 1), mode.bitsPerPixel);
}

bool interfaceByName(const std::string& name, GUID& iid) {
  struct Named { const char* name; const GUID* iid; };
  static const Named known[] = {{"IDirectDraw4", &IID_IDirectDraw4}, {"IDirect3D3", &IID_IDirect3D3},
                                {"IDirect3DTexture2", &IID_IDirect3DTexture2}, {"IDirect3DDevice2", &IID_IDirect3DDevice2},
                                {"IDirect3DDevice3", &IID_IDirect3DDevice3}, {"IDirectDrawSurface4", &IID_IDirectDrawSurface4}};
  for (const Named& n : known)
    if (name == n.name) {
      iid = *n.iid;
      return true;
    }
  return false;
}

bool applyItem(const std::string& key, const std::string& value, bool hasValue, DeviceFaults& p) {
  if (key == "refuse-mode") {
    ModeSize m;
    if (!parseMode(value, m)) return false;
    p.refusedModes.push_back(m);
    return true;
  }
  if (key == "missing") {
    GUID iid;
    if (!interfaceByName(value, iid)) return false;
    p.missingInterfaces.push_back(iid);
    return true;
  }
  struct Flag { const char* key; bool DeviceFaults::*field; };
  static const Flag flags[] = {{"fail-create-device", &DeviceFaults::failCreateDevice},
                               {"fail-device-caps", &DeviceFaults::failDeviceCaps},
                               {"second-driver-fails", &DeviceFaults::failingSecondDriver},
                               {"square-textures", &DeviceFaults::squareOnlyTextures},
                               {"wrong-mode", &DeviceFaults::wrongModeOnRestore}};
  for (const Flag& f : flags)
    if (key == f.key) {
      p.*f.field = true;
      return !hasValue;
    }
  struct Number { const char* key; uint32_t DeviceFaults::*field; };
  static const Number numbers[] = {{"lose-at-present", &DeviceFaults::loseAtPresent},
                                   {"oom-at-create-surface", &DeviceFaults::outOfMemoryAtCreateSurface},
                                   {"busy-blits", &DeviceFaults::busyBlits},
                                   {"z-formats", &DeviceFaults::depthFormatCount},
                                   {"max-texture", &DeviceFaults::maxTextureSize},
                                   {"video-memory", &DeviceFaults::videoMemoryMB},
                                   {"desktop-depth", &DeviceFaults::desktopDepth},
                                   {"short-mode", &DeviceFaults::shortModeDescription}};
  for (const Number& n : numbers)
    if (key == n.key) return parseNumber(value, p.*n.field);
  return false;
}

}  // namespace

bool parseDeviceFaults(const std::string& text, DeviceFaults& p, std::string* error) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(",;", start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    size_t eq = item.find('=');
    std::string key = item.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
    if (!applyItem(key, value, eq != std::string::npos, p)) {
      if (error) *error = "unknown or malformed device fault \"" + item + "\"";
      return false;
    }
  }
  return true;
}

bool loadDeviceFaultsFromEnvironment() {
  plan().emplace();
  const char* text = std::getenv("LUMIVEX_DEVICE_FAULTS");
  std::string error;
  if (text && !parseDeviceFaults(text, *plan(), &error)) {
    std::fprintf(stderr, "LUMIVEX_DEVICE_FAULTS: %s\n", error.c_str());
    return false;
  }
  return true;
}

DeviceFaults& deviceFaults() {
  if (!plan()) loadDeviceFaultsFromEnvironment();
  return *plan();
}

void resetDeviceFaults() { plan().emplace(); }

bool interfaceIsMissing(const GUID& iid) {
  for (const GUID& g : deviceFaults().missingInterfaces)
    if (g == iid) return true;
  return false;
}

bool modeIsRefused(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
  for (const ModeSize& m : deviceFaults().refusedModes)
    if (m == ModeSize{width, height, bitsPerPixel}) return true;
  return false;
}

bool createSurfaceRunsOutOfMemory() {
  DeviceFaults& f = deviceFaults();
  ++f.createSurfaceCalls;
  return f.outOfMemoryAtCreateSurface != 0 && f.createSurfaceCalls == f.outOfMemoryAtCreateSurface;
}

bool presentLosesSurfaces() {
  DeviceFaults& f = deviceFaults();
  ++f.presentCalls;
  return f.loseAtPresent != 0 && f.presentCalls == f.loseAtPresent;
}

bool blitIsBusy() {
  DeviceFaults& f = deviceFaults();
  if (f.busyBlits == 0) return false;
  --f.busyBlits;
  return true;
}

}  // namespace lv::dd
