// The engine's display values in the profile: what the main frame's end writes (the
// full-screen device only through a second interface that describes it) and how the
// saved device is chosen again before the engine is created.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "viewer/engine_settings.h"
#include "viewfixture.h"

namespace {

class ModeEngine final : public viewtest::RecordingEngine {
 public:
  int32_t GetFullModeInfo(uint32_t& w, uint32_t& h, uint32_t& b) override {
    w = 1024, h = 768, b = 16;
    return 0;
  }
};

class EngineSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* section : {"Display", "Fullscreen"}) profile.removeSection(section);
  }
  lv::Profile profile{"Lumivex"};
};

TEST_F(EngineSettingsTest, WhatTheEndOfTheFrameKeeps) {
  struct Case {
    const char* what;
    bool valid, fullScreen, second;
    int32_t infoResult;
    const char* device;  // nullptr: no value
  } cases[] = {
      {"windowed with a second interface", true, false, true, 0, "Second Card"},
      {"full screen without one", true, true, false, 0, nullptr},
      {"a second interface that cannot say", true, false, true, static_cast<int32_t>(0x88762716), nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    ModeEngine engine;
    engine.valid = c.valid, engine.fullScreen = c.fullScreen;
    viewtest::DeviceInterface second;
    second.infoResult = c.infoResult;
    SaveEngineSettings(&engine, c.second ? &second : nullptr, profile);
    EXPECT_EQ(profile.getDword("Display", "Fullscreen"), c.fullScreen ? 1u : 0u) << c.what;
    EXPECT_EQ(profile.getDword("Fullscreen", "Width"), 1024u) << c.what;
    EXPECT_EQ(profile.getDword("Fullscreen", "Height"), 768u) << c.what;
    EXPECT_EQ(profile.getDword("Fullscreen", "BPP"), 16u) << c.what;
    // The device goes under the section spelled "FullScreen": the same section.
    EXPECT_EQ(profile.getString("FullScreen", "Device"), c.device ? std::optional<std::string>(c.device) : std::nullopt)
        << c.what;
    EXPECT_EQ(SavedDeviceName(profile), c.device ? c.device : "") << c.what;
  }
}

TEST_F(EngineSettingsTest, AnEngineThatIsNotValidKeepsTheOldValues) {
  profile.setString("Fullscreen", "Device", "First Card");
  profile.setDword("Fullscreen", "Width", 640);
  ModeEngine engine;
  engine.valid = false;
  viewtest::DeviceInterface second;
  SaveEngineSettings(&engine, &second, profile);
  SaveEngineSettings(nullptr, &second, profile);
  EXPECT_EQ(profile.getDword("Fullscreen", "Width"), 640u);
  EXPECT_EQ(SavedDeviceName(profile), "First Card");
  EXPECT_FALSE(profile.getDword("Display", "Fullscreen"));
}

TEST_F(EngineSettingsTest, TheSavedDeviceIsSelectedByName) {
  viewtest::DeviceInterface second;
  SelectDevice(&second, "First Card");
  SelectDevice(&second, "");  // nothing saved: the engine's own choice
  SelectDevice(nullptr, "First Card");
  second.selectResult = static_cast<int32_t>(0x88762715);  // a name it does not know: traced only
  SelectDevice(&second, "Gone Card");
  EXPECT_EQ(second.selected, (std::vector<std::string>{"First Card", "Gone Card"}));
}

}  // namespace
