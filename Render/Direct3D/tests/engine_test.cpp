// The engine object linked directly: groups, the keys it reacts to, the messages
// addressed to it through a real bus, viewport clears, the depth and texture formats it
// chooses and its queries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "Render/Direct3D/textureformat.h"
#include "core/trace.h"
#include "platform/paths.h"
#include "enginefixture.h"

namespace {

using namespace lv::render;
using lvtest::EngineTest;

TEST_F(EngineTest, FillModeKeyAlternatesFromSolid) {
  for (DWORD expected : {D3DFILL_WIREFRAME, D3DFILL_SOLID, D3DFILL_WIREFRAME}) {
    press('W');
    EXPECT_EQ(renderSettings().fillMode, expected);
    EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), expected);
  }
}

TEST_F(EngineTest, KeysToggleTheirOptions) {
  struct Case {
    uint32_t key;
    uint32_t* option;
  };
  const Case cases[] = {{'A', &renderSettings().antialias},   {'E', &renderSettings().externalTarget},
                        {'F', &environmentSettings().fog},     {'N', &renderSettings().renderOff},
                        {'P', &textureSettings().perspective}, {'S', &renderSettings().specular},
                        {'X', &renderSettings().textures},     {'Z', &renderSettings().zBuffer}};
  for (const Case& c : cases) {
    const uint32_t before = *c.option;
    press(c.key);
    EXPECT_EQ(*c.option, before ? 0u : 1u) << char(c.key);
  }
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_ZENABLE), 0u);
}

TEST_F(EngineTest, ControlKeySuppressesTheKeys) {
  main.setKeyDown(lv::VK_CONTROL, true);
  press('A');
  EXPECT_EQ(renderSettings().antialias, 0u);
  main.setKeyDown(lv::VK_CONTROL, false);
  press('A');
  EXPECT_EQ(renderSettings().antialias, 1u);
}

TEST_F(EngineTest, GroupsGrowAndEmpty) {
  EXPECT_EQ(engine().InitGroup(3, nullptr), 0);
  EXPECT_EQ(engine().groupSlots(), 4u);
  EXPECT_FALSE(engine().hasGroup(0));
  EXPECT_TRUE(engine().hasGroup(3));
  EXPECT_EQ(engine().InitTransforms(0), static_cast<int32_t>(0x8876FFFF)) << "an empty slot";
  EXPECT_EQ(*engine().GetErrorText(), "Invalid Group Index");
  EXPECT_EQ(engine().InitTransforms(9), static_cast<int32_t>(0x8876FFFF)) << "a missing slot";
  engine().FiniGroup(7);
  engine().FiniGroup(3);
  EXPECT_FALSE(engine().hasGroup(3));
  for (int bad : {-1, 1025})
    EXPECT_EQ(engine().InitGroup(bad, nullptr), static_cast<int32_t>(0x88762712)) << bad;
  EXPECT_EQ(engine().groupSlots(), 4u);
}

TEST_F(EngineTest, ViewportOperationsWithoutAViewportReleaseNothing) {
  IRender::RECT rect{1, 2, 3, 4};
  EXPECT_EQ(engine().GetCurrentViewport(&rect), D3DERR_NOCURRENTVIEWPORT);
  EXPECT_EQ(rect.left, 1);
  int inView = 5;
  CBox box{};
  EXPECT_EQ(engine().IsBoxInView(&box, &inView), D3DERR_NOCURRENTVIEWPORT);
  EXPECT_EQ(inView, 5);
  EXPECT_EQ(engine().ClearCurrentViewport(1, 0), D3DERR_NOCURRENTVIEWPORT);
  EXPECT_EQ(engine().ClearCurrentViewport(0, 0), 0);
  // The callbacks answer 0 and leave no failure behind for the next call.
  TERRAIN_StripBox stripBox{-1, 4, -1, 1, 6, 1};
  EXPECT_EQ(engine().GetBoxInViewCallback()(&stripBox), 0);
  EXPECT_EQ(*engine().GetErrorText(), "");
  EXPECT_EQ(engine().GetDrawStripCallback()(nullptr), 0);
  EXPECT_EQ(*engine().GetErrorText(), "");
  EXPECT_EQ(engine().BeginRender(), 0);
  EXPECT_EQ(engine().EndRender(), 0);
}

TEST_F(EngineTest, AmbientColourReachesTheDeviceAsRGB) {
  EXPECT_EQ(engine().SetAmbientColor(color{0x10, 0x20, 0x30}), 0);
  DWORD value = 0;
  ASSERT_EQ(engine().device()->GetLightState(D3DLIGHTSTATE_AMBIENT, &value), D3D_OK);
  EXPECT_EQ(value, 0x102030u);
  EXPECT_EQ(environmentSettings().ambientColour, 0x302010u);
}

TEST_F(EngineTest, MessagesAddressedToTheStream) {
  bus.writePath(":RENDER.MIPMAP");
  bus.writeChar(0);
  bus.writePath(":render.MIPMAP");  // another name: ignored
  bus.writeChar(1);
  bus.writePath(":RENDER.WINDOW.MAIN");
  bus.writeInt(77);
  bus.writePath(":RENDER.MIPMAP");  // no payload: ignored
  bus.writePath(":RENDER.MORPH");   // no group yet: ignored
  bus.writeString("object");
  bus.handleMessage();
  EXPECT_EQ(textureSettings().mipmapping, 0u);
  EXPECT_EQ(engine().mainWindowPayload(), 77);
}

std::vector<std::string> notices;
void recordNotice(const std::string& caption, const std::string& text) { notices.push_back(caption + ": " + text); }

TEST_F(EngineTest, MemoryKeyShowsTheThreeLines) {
  notices.clear();
  lv::setNoticeLog(&recordNotice);
  press('Q');
  lv::setNoticeLog(nullptr);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].rfind("Memory Info: Texture memory usage: ", 0), 0u) << notices[0];
  EXPECT_NE(notices[0].find("\nVideo (local) memory usage: "), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("\nVideo (system) memory usage: "), std::string::npos) << notices[0];
}

// A mode list that stops short of what the enumeration counted (a description of the
// wrong size ends it) is no list: the driver's modes fail to load, with the message box
// "LoadModes failed", and without another driver the manager cannot start.
TEST(DrvMgr, ModesLoadOnlyWhenTheListHoldsEveryOneCounted) {
  for (uint32_t shortAt : {1u, 3u}) {
    DrvMgr::Stop();
    lv::dd::resetDeviceFaults();
    lv::dd::deviceFaults().shortModeDescription = shortAt;
    notices.clear();
    lv::setNoticeLog(&recordNotice);
    EXPECT_EQ(DrvMgr::Start(), static_cast<int32_t>(0x88762711)) << "short at " << shortAt;
    lv::setNoticeLog(nullptr);
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices[0].find("LoadModes failed"), std::string::npos) << notices[0];
  }
  DrvMgr::Stop();
  lv::dd::resetDeviceFaults();
  ASSERT_EQ(DrvMgr::Start(), 0);
  DrvMgr::Stop();
}

TEST(DrvMgr, DefaultsAndFallbacks) {
  lv::dd::resetDeviceFaults();
  ASSERT_EQ(DrvMgr::Start(), 0);
  DrvMgr::DriverInfo* fallback = nullptr;
  DrvMgr::DriverInfo* primary = DrvMgr::FindDriver(nullptr, &fallback);
  ASSERT_NE(primary, nullptr);
  EXPECT_TRUE(primary->isPrimary());
  EXPECT_EQ(fallback, primary);

  const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  DrvMgr::DeviceInfo* deviceFallback = nullptr;
  EXPECT_EQ(DrvMgr::FindDevice(primary, &unknown, &deviceFallback), nullptr);
  ASSERT_NE(deviceFallback, nullptr);
  EXPECT_TRUE(deviceFallback->isHardware());

  DrvMgr::ModeInfo* mode = nullptr;
  DrvMgr::DeviceInfo* device = nullptr;
  ASSERT_EQ(DrvMgr::ChooseFullscreenDefaults(primary, nullptr, 0, 0, 0, &mode, &device), 1);
  EXPECT_EQ(mode->width(), 1024u);
  EXPECT_EQ(mode->height(), 768u);
  EXPECT_EQ(mode->bitsPerPixel(), 32u);
  EXPECT_EQ(DrvMgr::ChooseFullscreenDefaults(primary, nullptr, 0, 0, 0, nullptr, &device), 0);
  int full = 0;
  DrvMgr::DriverInfo* driver = nullptr;
  EXPECT_EQ(DrvMgr::ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &full, &driver, nullptr, &device),
            static_cast<int32_t>(0x88762712));
  DrvMgr::Stop();
}

// A desktop depth that no device renders at turns the windowed request into a full-screen one.
TEST(DrvMgr, UnsupportedDesktopDepthSwitchesToFullScreen) {
  lv::dd::resetDeviceFaults();
  lv::dd::deviceFaults().desktopDepth = 8;
  int full = 0;
  DrvMgr::DriverInfo* driver = nullptr;
  DrvMgr::ModeInfo* mode = nullptr;
  DrvMgr::DeviceInfo* device = nullptr;
  EXPECT_EQ(DrvMgr::ChooseDriverDefaults(nullptr, 0, 0, 0, nullptr, &full, &driver, &mode, &device), 0);
  EXPECT_EQ(full, 1);
  // The desktop's size in the last mode listed that the device renders.
  EXPECT_EQ(mode->width(), 1024u);
  EXPECT_EQ(mode->height(), 768u);
  EXPECT_EQ(mode->bitsPerPixel(), 32u);
  DrvMgr::Stop();
  lv::dd::resetDeviceFaults();
}

// What the trace log received since a mark (the file's length when the mark was taken).
class TraceWatch {
 public:
  TraceWatch() {
    setTraceLevel(1);
    traceLog("mark\n");
    mark_ = read().size();
  }
  ~TraceWatch() { setTraceLevel(0); }
  std::string since() const { return read().substr(mark_); }

 private:
  static std::string read() {
    std::ifstream in(lv::programFolder() + "trace_" + lv::programName() + ".txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  size_t mark_ = 0;
};

// "MORPH" reaches group 0 only, with its full payload; a morph that cannot start is
// traced and its status cleared.
TEST_F(EngineTest, MorphMessageStartsGroupZerosMorph) {
  struct Case {
    int group;           // the one group made, -1 none
    bool withSeconds;    // the payload's float
    bool reachesGroup;
  };
  const Case cases[] = {{-1, true, false}, {3, true, false}, {0, false, false}, {0, true, true}};
  for (const Case& c : cases) {
    if (c.group >= 0) ASSERT_EQ(engine().InitGroup(c.group, nullptr), 0);
    engine().SetWorldTransform(9, nullptr);  // leaves a failure as the last status
    TraceWatch trace;
    bus.writePath(":RENDER.MORPH");
    bus.writeString("head");
    bus.writeString("head2");
    if (c.withSeconds) bus.writeFloat(2.0f);
    bus.handleMessage();
    const std::string logged = trace.since();
    EXPECT_EQ(logged.find("CSceneStuff::Morph head") != std::string::npos, c.reachesGroup) << c.group << logged;
    EXPECT_EQ(logged.find("Can't find morph objecthead\n") != std::string::npos, c.reachesGroup) << logged;
    EXPECT_EQ(*engine().GetErrorText(), c.reachesGroup ? "" : "Invalid Group Index");
    if (c.group >= 0) engine().FiniGroup(c.group);
  }
}

// The engine keeps colours as 0x00BBGGRR; the viewport is cleared in the colour the
// options choose, given to the device as 0x00RRGGBB, and only inside its rectangle.
TEST_F(EngineTest, ViewportClearsInTheChosenColourInsideItsRectangle) {
  struct Case {
    const char* what;
    uint32_t fog, solidBackground, fogColour, backgroundColour;
    int target, depth;
    uint32_t inside;  // the pixel value expected inside the viewport
  };
  const Case cases[] = {
      {"fog colour", 1, 0, 0x332211, 0x665544, 1, 0, 0x112233},
      {"fog wins over the background", 1, 1, 0x332211, 0x665544, 1, 1, 0x112233},
      {"background colour", 0, 1, 0x332211, 0x665544, 1, 0, 0x445566},
      {"depth only", 1, 1, 0x332211, 0x665544, 0, 1, 0x949492},
      {"neither", 1, 1, 0x332211, 0x665544, 0, 0, 0x949492},
  };
  ASSERT_EQ(engine().InitGroup(0, nullptr), 0);
  CFRect rightHalf{0.5f, 0, 1, 1};
  ASSERT_EQ(engine().InitViewports(0, &rightHalf, 1), 0) << *engine().GetErrorText();
  ASSERT_EQ(engine().SetCurrentViewport(0, 0), 0) << *engine().GetErrorText();
  for (const Case& c : cases) {
    EnvironmentSettings& e = environmentSettings();
    e.fog = c.fog, e.solidBackground = c.solidBackground, e.fogColour = c.fogColour;
    e.backgroundColour = c.backgroundColour;
    ASSERT_EQ(engine().ClearRender(), 0);
    ASSERT_EQ(engine().ClearCurrentViewport(c.target, c.depth), 0) << c.what << ": " << *engine().GetErrorText();
    for (auto [x, y, expected] : {std::tuple{150, 50, c.inside}, {199, 99, c.inside}, {99, 50, 0x949492u}}) {
      IRender::POINT point{x, y};
      uint32_t value = 0;
      ASSERT_EQ(engine().GetZValue(&point, &value), 0);
      EXPECT_EQ(value & 0xFFFFFF, expected) << c.what << " at " << x << "," << y;
    }
  }
}

// BeginRender starts the frame's drawn extents afresh; strips do not widen them.
TEST_F(EngineTest, FrameStartsItsExtentsAfresh) {
  ASSERT_EQ(engine().BeginRender(), 0);
  D3DCLIPSTATUS clip{};
  ASSERT_EQ(engine().device()->GetClipStatus(&clip), D3D_OK);
  EXPECT_EQ(clip.minx, 65535.0f);
  EXPECT_EQ(clip.miny, 65535.0f);
  EXPECT_EQ(clip.maxx, 0.0f);
  EXPECT_EQ(clip.maxy, 0.0f);
  EXPECT_EQ(clip.dwStatus, 0u);
  EXPECT_EQ(engine().EndRender(), 0);
  EXPECT_EQ(engine().BeginRender(), 0) << "a second frame begins after the first ended";
  EXPECT_EQ(engine().EndRender(), 0);
}

// The depth format: the first 24- or 32-bit one the device lists wins, else the last
// listed; a device without depth formats draws without a depth buffer.
TEST_F(EngineTest, DepthBufferFormatChoice) {
  struct Case {
    uint32_t formats;  // the device lists 16, 24, 32 bits, the first this many
    const char* logged;
    const char* notLogged;
  };
  const Case cases[] = {
      {3, "EnumZBufferFormats 24\nInitRender ZBufferBitDepth=24\n", "EnumZBufferFormats 32"},
      {2, "EnumZBufferFormats 16\nEnumZBufferFormats 24\nInitRender ZBufferBitDepth=24\n", "Z-buffer\n"},
      {1, "EnumZBufferFormats 16\nInitRender ZBufferBitDepth=16\n", "EnumZBufferFormats 24"},
      {0, "Device doesn't support Z-buffer\n", "InitRender ZBufferBitDepth"},
  };
  for (const Case& c : cases) {
    engine().Destroy();
    lv::dd::deviceFaults().depthFormatCount = c.formats;
    TraceWatch trace;
    ASSERT_EQ(engine().Create(main.handle(), view.handle(), 0, 0, 0, 0), 0) << *engine().GetErrorText();
    const std::string logged = trace.since();
    // The trace prefixes every line with its time and the program name.
    std::string lines;
    for (size_t at = 0; at < logged.size();) {
      const size_t end = logged.find('\n', at);
      const std::string line = logged.substr(at, end - at);
      const size_t text = line.find(':', line.find(':') + 1);
      if (line.find("Z") != std::string::npos && text != std::string::npos) lines += line.substr(text + 1) + "\n";
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_NE(lines.find(c.logged), std::string::npos) << c.formats << ":\n" << lines;
    EXPECT_EQ(lines.find(c.notLogged), std::string::npos) << c.formats << ":\n" << lines;
    EXPECT_EQ(engine().IsValid(), 1);
  }
}

// Render and texture options go back to their defaults and reach the device; the
// environment stays as it was.
TEST_F(EngineTest, RenderDefaultsResetRenderAndTextureOptions) {
  press('W');
  press('P');
  press('F');
  ASSERT_EQ(renderState(D3DRENDERSTATE_FILLMODE), DWORD{D3DFILL_WIREFRAME});
  EXPECT_EQ(engine().SetRenderDefaults(), 0);
  EXPECT_EQ(renderSettings().fillMode, 3u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), DWORD{D3DFILL_SOLID});
  EXPECT_EQ(textureSettings().perspective, 1u);
  EXPECT_EQ(environmentSettings().fog, 1u);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FOGENABLE), 1u);
  EXPECT_EQ(engine().SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_POINT), 0);
  EXPECT_EQ(renderState(D3DRENDERSTATE_FILLMODE), DWORD{D3DFILL_POINT}) << "handed to the device unchanged";
}

// Every new device lists its texture formats; a rebuild that keeps the textures keeps
// their format, any other takes the default format.
TEST_F(EngineTest, TextureFormatAcrossRebuilds) {
  ASSERT_GE(textureFormats().size(), 3u);
  EXPECT_GE(preferredTextureFormat(), 0);
  EXPECT_EQ(currentTextureFormat(), -1);
  currentTextureFormat() = 2;
  {
    TraceWatch trace;
    view.resize(500, 300);  // beyond the surfaces: rebuilt, textures kept
    ASSERT_EQ(engine().OnResize(), 0) << *engine().GetErrorText();
    EXPECT_EQ(trace.since().find("isTexLocked"), std::string::npos);
  }
  EXPECT_EQ(currentTextureFormat(), 2);
  {
    TraceWatch trace;
    ASSERT_EQ(engine().ChangeMode(640, 480, 32, 1), 0) << *engine().GetErrorText();
    EXPECT_NE(trace.since().find("!!! isTexLocked 0\n"), std::string::npos);
  }
  EXPECT_EQ(currentTextureFormat(), -1);
}

TEST_F(EngineTest, QueriesReadTheOptionsAndTheConfiguration) {
  EXPECT_EQ(engine().GetOrder(), 0);
  renderSettings().order = 1;
  EXPECT_EQ(engine().GetOrder(), 1);
  EXPECT_EQ(engine().IsValid(), 1);
  EXPECT_EQ(engine().IsFullscreen(), 0);
  EXPECT_EQ(engine().IsPalettized(), 0);
  ASSERT_EQ(engine().FlipToFullscreen(1), 0);
  EXPECT_EQ(engine().IsFullscreen(), 1);
  EXPECT_EQ(engine().IsValid(), 1);
}

}  // namespace
