// The sheet's rules on the engine linked directly, without a toolkit: the Devices page
// over the real driver lists, OK that applies or switches the device, the page kept for
// the next opening, the texture choice applied, and no sheet without a toolkit.
#include "Render/Direct3D/options_model.h"
#include "enginefixture.h"
#include "scenerig.h"

namespace {

using namespace lv::render;

class SheetTest : public lvtest::EngineTest {
 protected:
  void SetUp() override {
    lastActiveOptionsPage() = 0;
    textureFormats().clear();
    currentTextureFormat() = preferredTextureFormat() = -1;
    EngineTest::SetUp();
  }
  static int indexOf(const ChoiceModel& choice, const std::string& item) {
    auto it = std::find(choice.items.begin(), choice.items.end(), item);
    return it == choice.items.end() ? -1 : int(it - choice.items.begin());
  }
};

TEST_F(SheetTest, WithoutAToolkitThereIsNoSheet) {
  const RenderSettings before = renderSettings();
  EXPECT_EQ(engine().CallProperties(), static_cast<int32_t>(0x88762716));
  EXPECT_NE(engine().GetErrorText()->find("Action not supported"), std::string::npos);
  EXPECT_EQ(engine().CallSetup(), static_cast<int32_t>(0x88762716));
  EXPECT_EQ(renderSettings().order, before.order);
}

TEST_F(SheetTest, DevicesPageOffersTheDriversDevicesAndModes) {
  OptionsSheetModel sheet(engine(), true);
  EXPECT_EQ(sheet.pageCount(), 1);
  const DevicesPageModel& page = sheet.devices;
  const Selection& windowed = engine().windowedSelection();
  const Selection& full = engine().fullScreenSelection();
  ASSERT_GE(page.windowedDevices.selected, 0);
  EXPECT_EQ(page.windowedDevices.items[size_t(page.windowedDevices.selected)], windowed.device->name);
  for (const std::string& name : page.windowedDevices.items) {
    auto device = std::find_if(windowed.driver->devices.begin(), windowed.driver->devices.end(),
                               [&](const DrvMgr::DeviceInfo& d) { return d.name == name; });
    ASSERT_NE(device, windowed.driver->devices.end());
    EXPECT_TRUE(device->supports(*windowed.mode)) << name;
  }
  EXPECT_EQ(page.fullScreenDevices.items.size(), full.driver->devices.size());
  EXPECT_EQ(page.fullScreenDevices.items[size_t(page.fullScreenDevices.selected)], full.device->name);
  // Ascending by depth, then width, then height; the selection's mode chosen.
  ASSERT_FALSE(page.modes.items.empty());
  EXPECT_EQ(page.modes.items[size_t(page.modes.selected)], "1024 x 768 x 32");
  std::vector<std::array<int, 3>> keys;
  for (const std::string& item : page.modes.items) {
    int w = 0, h = 0, d = 0;
    ASSERT_EQ(std::sscanf(item.c_str(), "%d x %d x %d", &w, &h, &d), 3) << item;
    keys.push_back({d, w, h});
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  size_t supported = 0;
  for (const DrvMgr::ModeInfo& m : full.driver->modes) supported += full.device->supports(m) ? 1 : 0;
  EXPECT_EQ(page.modes.items.size(), supported);
}

TEST_F(SheetTest, AnotherFullScreenDeviceRefillsTheModes) {
  OptionsSheetModel sheet(engine(), true);
  ASSERT_GE(sheet.devices.fullScreenDevices.items.size(), 2u);
  const int other = sheet.devices.fullScreenDevices.selected == 0 ? 1 : 0;
  sheet.devices.chooseFullScreenDevice(other);
  EXPECT_EQ(sheet.working.fullScreen.device->name, sheet.devices.fullScreenDevices.items[size_t(other)]);
  EXPECT_NE(sheet.working.fullScreen.device, sheet.untouched.fullScreen.device);
  ASSERT_GE(sheet.devices.modes.selected, 0);
  EXPECT_EQ(sheet.devices.modes.items[size_t(sheet.devices.modes.selected)],
            modeText(*sheet.working.fullScreen.mode));
  // The untouched copy keeps what the engine had.
  EXPECT_EQ(sheet.untouched.fullScreen.device, engine().fullScreenSelection().device);
}

TEST_F(SheetTest, RenderPageChangeInAWindowAppliesWithoutARebuild) {
  IDirect3DDevice3* device = engine().device();
  OptionsSheetModel sheet(engine(), false);
  sheet.render.checks[2] = false;  // specular
  sheet.render.fill = 1;           // wireframe
  sheet.render.order = 1;
  ASSERT_EQ(sheet.ok(OptionsSheetModel::kRender), 0) << *engine().GetErrorText();
  EXPECT_EQ(engine().device(), device) << "the device was rebuilt";
  EXPECT_EQ(renderSettings().specular, 0u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_SPECULARENABLE), 0u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), DWORD{D3DFILL_WIREFRAME});
  EXPECT_EQ(engine().GetOrder(), 1);
  // The page of this OK opens first next time; a Devices-only sheet has only its one.
  EXPECT_EQ(OptionsSheetModel(engine(), false).firstPage(), OptionsSheetModel::kRender);
  EXPECT_EQ(OptionsSheetModel(engine(), true).firstPage(), 0);
}

TEST_F(SheetTest, RenderPageChangeInFullScreenAppliesWithoutARebuild) {
  ASSERT_EQ(engine().FlipToFullscreen(1), 0) << *engine().GetErrorText();
  IDirect3DDevice3* device = engine().device();
  OptionsSheetModel sheet(engine(), false);
  sheet.render.fill = 1;  // wireframe
  ASSERT_EQ(sheet.ok(OptionsSheetModel::kRender), 0) << *engine().GetErrorText();
  EXPECT_EQ(engine().device(), device) << "the device was rebuilt";
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), DWORD{D3DFILL_WIREFRAME});
  EXPECT_EQ(engine().IsFullscreen(), 1);
}

TEST_F(SheetTest, AnotherWindowedDeviceSwitchesTheDevice) {
  OptionsSheetModel sheet(engine(), true);
  if (sheet.devices.windowedDevices.items.size() < 2) GTEST_SKIP() << "one windowed device only";
  const int other = sheet.devices.windowedDevices.selected == 0 ? 1 : 0;
  sheet.devices.chooseWindowedDevice(other);
  ASSERT_EQ(sheet.ok(0), 0) << *engine().GetErrorText();
  EXPECT_EQ(currentConfiguration().device->name, sheet.devices.windowedDevices.items[size_t(other)]);
  EXPECT_EQ(engine().windowedSelection().device, currentConfiguration().device);
  EXPECT_EQ(engine().IsValid(), 1);
}

TEST_F(SheetTest, AnotherModeInFullScreenChangesTheMode) {
  ASSERT_EQ(engine().FlipToFullscreen(1), 0) << *engine().GetErrorText();
  OptionsSheetModel sheet(engine(), true);
  const int wanted = indexOf(sheet.devices.modes, "640 x 480 x 32");
  ASSERT_GE(wanted, 0);
  sheet.devices.chooseMode(wanted);
  ASSERT_EQ(sheet.ok(0), 0) << *engine().GetErrorText();
  uint32_t w = 0, h = 0, bpp = 0;
  ASSERT_EQ(engine().GetModeInfo(w, h, bpp), 0);
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(h, 480u);
  EXPECT_EQ(bpp, 32u);
  EXPECT_EQ(engine().IsFullscreen(), 1);
}

TEST_F(SheetTest, ARefusedModeLeavesThePreviousOneRunningAndSaysWhy) {
  ASSERT_EQ(engine().FlipToFullscreen(1), 0) << *engine().GetErrorText();
  uint32_t w = 0, h = 0, bpp = 0;
  ASSERT_EQ(engine().GetModeInfo(w, h, bpp), 0);
  // The display refuses the mode and both of its fallbacks.
  lv::dd::deviceFaults().refusedModes = {{640, 480, 32}, {640, 480, 16}};
  OptionsSheetModel sheet(engine(), true);
  const int wanted = indexOf(sheet.devices.modes, "640 x 480 x 32");
  ASSERT_GE(wanted, 0);
  sheet.devices.chooseMode(wanted);
  EXPECT_NE(sheet.ok(0), 0);
  EXPECT_NE(engine().GetErrorText()->find("CAUSE: "), std::string::npos) << *engine().GetErrorText();
  uint32_t w2 = 0, h2 = 0, bpp2 = 0;
  ASSERT_EQ(engine().GetModeInfo(w2, h2, bpp2), 0);
  EXPECT_EQ(std::tie(w2, h2, bpp2), std::tie(w, h, bpp));
  EXPECT_EQ(engine().IsValid(), 1);
  EXPECT_EQ(engine().IsFullscreen(), 1);
}

TEST_F(SheetTest, OnlyTheFullScreenSelectionChangedInAWindowIsKeptForLater) {
  IDirect3DDevice3* device = engine().device();
  OptionsSheetModel sheet(engine(), true);
  const int wanted = indexOf(sheet.devices.modes, "640 x 480 x 16");
  ASSERT_GE(wanted, 0);
  sheet.devices.chooseMode(wanted);
  ASSERT_EQ(sheet.ok(0), 0);
  EXPECT_EQ(engine().device(), device);
  uint32_t w = 0, h = 0, bpp = 0;
  ASSERT_EQ(engine().GetFullModeInfo(w, h, bpp), 0);
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(bpp, 16u);
}

TEST_F(SheetTest, ARefusedDensityChangesNothing) {
  OptionsSheetModel sheet(engine(), false);
  sheet.environment.density = "1.5";
  sheet.render.order = 1;
  int page = -1, control = 0;
  std::string problem;
  EXPECT_FALSE(sheet.validate(page, control, problem));
  EXPECT_EQ(page, OptionsSheetModel::kEnvironment);
  EXPECT_EQ(control, 1034);
  EXPECT_EQ(sheet.ok(OptionsSheetModel::kRender), static_cast<int32_t>(0x88762712));
  EXPECT_EQ(renderSettings().order, 0u);
  EXPECT_EQ(environmentSettings().fogDensity, 0.5f);
  EXPECT_EQ(lastActiveOptionsPage(), 0);
}

TEST_F(SheetTest, AnotherTextureFormatIsAppliedAndPreferred) {
  ASSERT_EQ(EnumTextureFormats(engine().device()), 0);
  ASSERT_GE(textureFormats().size(), 2u);
  OptionsSheetModel sheet(engine(), false);
  const int other = sheet.texture.format.selected == 0 ? 1 : 0;
  sheet.texture.chooseFormat(other);
  ASSERT_EQ(sheet.ok(OptionsSheetModel::kTexture), 0) << *engine().GetErrorText();
  EXPECT_EQ(textureSettings().reload, 0u);
  EXPECT_EQ(currentTextureFormat(), other);
  EXPECT_EQ(preferredTextureFormat(), other);
  // A format index past the table is clamped to its last format.
  textureSettings().formatIndex = 99;
  ASSERT_EQ(ApplyRenderOptions(), 0);
  EXPECT_EQ(textureSettings().formatIndex, int32_t(textureFormats().size()) - 1);
  EXPECT_EQ(currentTextureFormat(), textureSettings().formatIndex);
}

TEST_F(SheetTest, KeysAndMipmapMessageShowInTheNextSheet) {
  press('Z');
  press('F');
  bus.writePath(":RENDER.MIPMAP");
  bus.writeChar(1);
  bus.handleMessage();
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZENABLE), 0u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  OptionsSheetModel sheet(engine(), false);
  EXPECT_FALSE(sheet.render.checks[0]);  // "&Z-buffer enable"
  EXPECT_TRUE(sheet.environment.fog);
  EXPECT_TRUE(sheet.texture.mipmapping);
  bus.writePath(":RENDER.MIPMAP");
  bus.writeChar(0);
  bus.handleMessage();
  EXPECT_FALSE(OptionsSheetModel(engine(), false).texture.mipmapping);
}

// What ApplyRenderOptions puts on the device: the render states, the antialias value the
// hardware description decides, fog and ambient light, the texture states.
class ApplyTest : public lvtest::EngineTest {
 protected:
  DWORD lightState(D3DLIGHTSTATETYPE state) {
    DWORD value = 0;
    EXPECT_EQ(engine().device()->GetLightState(state, &value), D3D_OK);
    return value;
  }
  static DWORD bits(float value) {
    DWORD b;
    std::memcpy(&b, &value, sizeof b);
    return b;
  }
};

TEST_F(ApplyTest, RenderStatesAndTheAntialiasValue) {
  RenderSettings& r = renderSettings();
  r.zBuffer = 0, r.specular = 0, r.dither = 0, r.shadeMode = 1, r.fillMode = 2;
  ASSERT_EQ(ApplyRenderOptions(), 0) << errorText();
  const std::pair<D3DRENDERSTATETYPE, DWORD> changed[] = {
      {D3DRENDERSTATE_ZENABLE, 0},     {D3DRENDERSTATE_ZWRITEENABLE, 0}, {D3DRENDERSTATE_SPECULARENABLE, 0},
      {D3DRENDERSTATE_DITHERENABLE, 0}, {D3DRENDERSTATE_SHADEMODE, 1},    {D3DRENDERSTATE_FILLMODE, 2}};
  for (const auto& [state, value] : changed) EXPECT_EQ(renderState(state), value) << state;
  r = RenderSettings{};
  ASSERT_EQ(ApplyRenderOptions(), 0);
  for (D3DRENDERSTATETYPE state : {D3DRENDERSTATE_ZENABLE, D3DRENDERSTATE_ZWRITEENABLE, D3DRENDERSTATE_DITHERENABLE})
    EXPECT_EQ(renderState(state), 1u) << state;

  const struct {
    uint32_t antialias, caps;
    DWORD expected;
  } cases[] = {
      {1, D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT | D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT, 1},
      {1, D3DPRASTERCAPS_ANTIALIASSORTINDEPENDENT, 2},
      {1, D3DPRASTERCAPS_DITHER, 0},
      {0, D3DPRASTERCAPS_ANTIALIASSORTDEPENDENT, 0},
  };
  for (const auto& c : cases) {
    r.antialias = c.antialias;
    ASSERT_EQ(applyDeviceOptions(engine().device(), c.caps), 0);
    EXPECT_EQ(renderState(D3DRENDERSTATE_ANTIALIAS), c.expected) << std::hex << c.caps;
  }
}

TEST_F(ApplyTest, FogAndAmbientLight) {
  EnvironmentSettings& e = environmentSettings();
  e.fog = 1, e.fogMode = 1, e.fogColour = 0x102030, e.fogStart = 5, e.fogEnd = 50, e.fogDensity = 0.25f;
  e.ambientColour = 0x405060;
  ASSERT_EQ(ApplyRenderOptions(), 0) << errorText();
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGCOLOR), 0x302010u);  // as 0x00RRGGBB
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGMODE), 1u);
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGSTART), bits(5));
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGEND), bits(50));
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGDENSITY), bits(0.25f));
  EXPECT_EQ(lightState(D3DLIGHTSTATE_AMBIENT), 0x605040u);
  e.fog = 0, e.ambient = 0;
  ASSERT_EQ(ApplyRenderOptions(), 0);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 0u);
  EXPECT_EQ(lightState(D3DLIGHTSTATE_FOGMODE), 0u);
  EXPECT_EQ(lightState(D3DLIGHTSTATE_AMBIENT), 0u);
}

TEST_F(ApplyTest, TextureStates) {
  TextureSettings& t = textureSettings();
  t.perspective = 0, t.magnifyFilter = 1, t.reduceFilter = 3;
  ASSERT_EQ(ApplyRenderOptions(), 0) << errorText();
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE), 0u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMAG), 1u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMIN), 3u);
}

// When the group's materials are made again: only for an OK that changes what textures
// are made of, counted by the line each reload writes to the trace.
class SheetOverAScene : public scenerig::SceneRig {
 protected:
  size_t reloads() {
    const std::string text = scenerig::traceText();
    size_t count = 0;
    for (size_t at = text.find("Textures were reloaded"); at != std::string::npos;
         at = text.find("Textures were reloaded", at + 1))
      ++count;
    return count;
  }
};

TEST_F(SheetOverAScene, TexturesAreMadeAgainOnlyForWhatTheyAreMadeOf) {
  lastActiveOptionsPage() = 0;
  materials(2);
  ASSERT_EQ(initMaterials(), 0) << errorText();
  const struct {
    const char* change;
    void (*apply)(OptionsSheetModel&);
    size_t reloads;
  } cases[] = {
      {"render page", [](OptionsSheetModel& s) { s.render.order = 1, s.render.checks[2] = false; }, 0},
      {"filters", [](OptionsSheetModel& s) { s.texture.magnify.selected = 0, s.texture.perspective = false; }, 0},
      {"auto management", [](OptionsSheetModel& s) { s.texture.autoManagement = !s.texture.autoManagement; }, 1},
      {"size", [](OptionsSheetModel& s) { s.texture.size = 1; }, 1},
      {"format", [](OptionsSheetModel& s) { s.texture.chooseFormat(s.texture.format.selected == 0 ? 1 : 0); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const size_t before = reloads();
    OptionsSheetModel sheet(engine(), false);
    c.apply(sheet);
    ASSERT_EQ(sheet.ok(OptionsSheetModel::kTexture), 0) << errorText();
    EXPECT_EQ(reloads() - before, c.reloads);
    EXPECT_EQ(textureSettings().reload, 0u);
  }
}

}  // namespace
