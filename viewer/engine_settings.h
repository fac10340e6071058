#pragma once
// The render engine's display values kept in the profile for the next start: whether it
// was full screen ("Display" "Fullscreen"), its full-screen mode ("Fullscreen" "Width",
// "Height", "BPP") and, through the second interface, its full-screen device
// ("FullScreen" "Device", the same section).
#include <string>

class IRender;
class IRender2;

namespace lv {
class Profile;
}

// Written when the main frame goes, only while the engine is valid; the device only
// with a second interface that describes it.
void SaveEngineSettings(IRender* engine, IRender2* engine2, lv::Profile& profile);

// The saved full-screen device ("" when none was saved).
std::string SavedDeviceName(lv::Profile& profile);

// Before the engine is created: its full-screen device chosen by that name. Nothing
// without a second interface or without a name.
void SelectDevice(IRender2* engine2, const std::string& name);
