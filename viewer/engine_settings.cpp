/*
 * Carries the engine's display values from one run to the next: SaveEngineSettings writes them,
 * and SavedDeviceName and SelectDevice bring the device back by name.
 */
#include "viewer/engine_settings.h"

#include <cstring>

#include "core/trace.h"
#include "irender.h"
#include "platform/profile.h"

void SaveEngineSettings(IRender* engine, IRender2* engine2, lv::Profile& profile) {
  if (!engine || !engine->IsValid()) return;
  profile.setDword("Display", "Fullscreen", engine->IsFullscreen() ? 1 : 0);
  uint32_t width = 0, height = 0, bitsPerPixel = 0;
  // Zero means success; on any other result the mode saved earlier is kept instead of being
  // overwritten with zeros.
  if (engine->GetFullModeInfo(width, height, bitsPerPixel) == 0) {
    profile.setDword("Fullscreen", "Width", width);
    profile.setDword("Fullscreen", "Height", height);
    profile.setDword("Fullscreen", "BPP", bitsPerPixel);
  }
  RenderDeviceInfo info;
  // strnlen stops at the end of the array, so a name that fills it without a terminator is not
  // read past its end.
  if (engine2 && engine2->GetDeviceInfo(&info) == 0)
    profile.setString("FullScreen", "Device", std::string(info.name, strnlen(info.name, sizeof(info.name))));
}

std::string SavedDeviceName(lv::Profile& profile) { return profile.getProfileString("Fullscreen", "Device", ""); }

void SelectDevice(IRender2* engine2, const std::string& name) {
  if (!engine2 || name.empty()) return;
  // A refusal is only traced, so the caller learns nothing of it and goes on.
  if (engine2->SelectFullscreenDevice(name.c_str()) != 0)
    traceLog("No full-screen device '%s': the engine chooses\n", name.c_str());
}
