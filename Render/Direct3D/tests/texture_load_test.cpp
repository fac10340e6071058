// Textures made for materials on the software device: formats, sizes, frames, mip levels,
// device copies and handles, palettes for 8-bit formats, and the checks of the source.
#include "Render/Direct3D/mediancut.h"
#include "Render/Direct3D/rendertexture.h"
#include "Render/Direct3D/texturepixels.h"
#include "scenerig.h"

namespace {

using namespace scenerig;
using lv::render::CRenderTexture;

color frameColour(int f) {
  static const color colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  return colours[f % 3];
}

// Format indices of the device layer's table.
constexpr int32_t kARGB8888 = 0, kXRGB8888 = 1, kRGB565 = 2, kPal8 = 5;

class TextureLoadTest : public SceneRig {
 protected:
  CRenderTexture* texture(int i) { return group->material(uint16_t(i))->texture(); }
  // The raw texel (x, y) of a surface.
  static uint32_t texel(IDirectDrawSurface4* s, uint32_t x, uint32_t y) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    const uint32_t bytes = d.ddpfPixelFormat.dwRGBBitCount / 8;
    uint32_t v = 0;
    std::memcpy(&v, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch + x * bytes, bytes);
    s->Unlock(nullptr);
    return v;
  }
  static lv::render::PaletteEntries surfacePalette(IDirectDrawSurface4* s) {
    lv::render::PaletteEntries entries{};
    IDirectDrawPalette* p = nullptr;
    EXPECT_EQ(s->GetPalette(&p), DD_OK);
    if (p) {
      EXPECT_EQ(p->GetEntries(0, 0, 256, entries.data()), DD_OK);
      p->Release();
    }
    return entries;
  }
  int32_t loadIn(int32_t format) {
    lv::render::textureSettings().formatIndex = format;
    return initMaterials();
  }
};

TEST_F(TextureLoadTest, FormatsOfTheDevice) {
  ASSERT_EQ(lv::render::EnumTextureFormats(engine().device()), 0);
  const auto& formats = lv::render::textureFormats();
  ASSERT_EQ(formats.size(), 6u);
  EXPECT_EQ(lv::render::preferredTextureFormat(), kARGB8888);
  EXPECT_EQ(formats[kPal8].palettized, 1u);
  EXPECT_EQ(formats[kPal8].bitsPerTexel, 8u);
  const auto& rgb565 = formats[kRGB565];
  EXPECT_EQ(rgb565.bitsPerTexel, 16u);
  EXPECT_EQ(rgb565.redWidth, 5u);
  EXPECT_EQ(rgb565.greenWidth, 6u);
  EXPECT_EQ(rgb565.redShift, 11u);
  EXPECT_EQ(rgb565.greenShift, 5u);
  EXPECT_EQ(rgb565.blueShift, 0u);
  EXPECT_EQ(formats[kARGB8888].alphaWidth, 8u);
  EXPECT_EQ(formats[kARGB8888].alphaShift, 24u);

  EXPECT_EQ(lv::render::SelectTextureFormat(rgb565.format), 0);
  EXPECT_EQ(lv::render::currentTextureFormat(), kRGB565);
  DDPIXELFORMAT other = rgb565.format;
  other.dwGBitMask = 0x3E0;
  EXPECT_EQ(lv::render::SelectTextureFormat(other), kNotFound);
  lv::render::textureFormats().clear();
  EXPECT_EQ(lv::render::SelectTextureFormat(rgb565.format), kInvalidParams);
  // With no formats a texture cannot be made: parameters, not an index of -1.
  materials(1);
  solidMap(0, 4, 4, 1, frameColour);
  CRenderTexture t;
  EXPECT_EQ(t.Load(engine().device(), {&table, 0}, true, true), kInvalidParams);
  EXPECT_EQ(t.deviceSurface(), nullptr);
}

// Four-byte texels of a format without alpha still carry it in their fourth byte: the
// source's for a 32-bit map, else 255.
TEST_F(TextureLoadTest, FourByteTexelsWithoutAlphaKeepTheSourcesOr255) {
  materials(2);
  map(0, 2, 2, 24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  map(1, 2, 2, 32, {255, 0, 0, 0x40, 0, 255, 0, 0x80, 0, 0, 255, 0, 1, 2, 3, 0xFF});
  ASSERT_EQ(loadIn(kXRGB8888), 0) << errorText();
  ASSERT_EQ(lv::render::textureFormats()[kXRGB8888].alphaWidth, 0u);
  IDirectDrawSurface4* s = texture(0)->deviceSurface();
  EXPECT_EQ(texel(s, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(texel(s, 1, 1), 0xFFFFFFFFu);
  IDirectDrawSurface4* a = texture(1)->deviceSurface();
  EXPECT_EQ(texel(a, 0, 0), 0x40FF0000u);
  EXPECT_EQ(texel(a, 1, 0), 0x8000FF00u);
  EXPECT_EQ(texel(a, 0, 1), 0x000000FFu);
  EXPECT_EQ(texel(a, 1, 1), 0xFF010203u);
}

// The device's GetCaps failing stops a texture load with its result.
TEST_F(TextureLoadTest, DeviceCapsThatFailStopTheLoad) {
  materials(1);
  solidMap(0, 4, 4, 1, frameColour);
  lv::dd::deviceFaults().failDeviceCaps = true;
  CRenderTexture t;
  const int32_t result = t.Load(engine().device(), {&table, 0}, true, true);
  lv::dd::deviceFaults().failDeviceCaps = false;
  EXPECT_EQ(result, static_cast<int32_t>(DDERR_GENERIC));
  EXPECT_EQ(t.deviceSurface(), nullptr);
}

// Mip levels are made for 16- and 32-bit colour formats only; asked for another, the
// texture status says so in its own words.
TEST_F(TextureLoadTest, MipLevelsOfAnotherFormatAreRefusedInTheirOwnWords) {
  materials(1);
  solidMap(0, 4, 4, 1, frameColour);
  ASSERT_EQ(loadIn(kPal8), 0) << errorText();
  EXPECT_EQ(lv::render::fillMipChain(texture(0)->deviceSurface(), lv::render::textureFormats()[kPal8]),
            static_cast<int32_t>(0x8876FFFF));
  EXPECT_EQ(lv::render::textureStatus().text, "This MipMap texture format not supported");
}

TEST_F(TextureLoadTest, ColourMapsInColourFormats) {
  CMtl* m = materials(2);
  // 2 x 2: red, green / blue, white; the second a 16-bit 5-5-5 map of one texel value.
  map(0, 2, 2, 24, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  map(1, 2, 2, 16, {0x00, 0x7C, 0x00, 0x7C, 0x00, 0x7C, 0xE0, 0x03});
  m[0].SetSelfIllumination(0);
  ASSERT_EQ(loadIn(kARGB8888), 0) << errorText();
  ASSERT_NE(texture(0), nullptr);
  IDirectDrawSurface4* s = texture(0)->deviceSurface();
  EXPECT_EQ(texel(s, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(texel(s, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(texel(s, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(texel(s, 1, 1), 0xFFFFFFFFu);
  IDirectDrawSurface4* h = texture(1)->deviceSurface();
  EXPECT_EQ(texel(h, 0, 0), 0xFFF80000u);  // 31 x 8 = 248
  EXPECT_EQ(texel(h, 1, 1), 0xFF00F800u);
  // The colour key stays off.
  DDCOLORKEY key{};
  EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
}

// A 128 x 64 map keeps its size: mip levels, each filtered from the one above; a 100 x 100
// map is resampled to 128 x 128 and gets none; nor do animated or ground maps.
TEST_F(TextureLoadTest, MipLevelsOnlyWithoutResampling) {
  CMtl* m = materials(4);
  std::vector<uint8_t> stripes;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) stripes.insert(stripes.end(), {uint8_t(x % 2 ? 255 : 0), 0, 0});
  map(0, 128, 64, 24, stripes);
  solidMap(1, 100, 100, 1, frameColour);
  solidMap(2, 128, 64, 3, frameColour);
  solidMap(3, 128, 64, 1, frameColour);
  m[3].SetFlags(m[3].flags() | kMtlBackground);
  ASSERT_EQ(loadIn(kRGB565), 0) << errorText();
  EXPECT_TRUE(texture(0)->hasMipLevels());
  EXPECT_EQ(texture(0)->width(), 128u);
  EXPECT_FALSE(texture(1)->hasMipLevels());
  EXPECT_EQ(texture(1)->width(), 128u);
  EXPECT_EQ(texture(1)->height(), 128u);
  EXPECT_FALSE(texture(2)->hasMipLevels());
  EXPECT_FALSE(texture(3)->hasMipLevels());
  // Level 1 of the stripes: every texel (1 2 1 across 0, 255, 0 or 255, 0, 255) mixes them.
  DDSCAPS2 caps{DDSCAPS_MIPMAP, 0, 0, 0};
  IDirectDrawSurface4* level = nullptr;
  ASSERT_EQ(texture(0)->deviceSurface()->GetAttachedSurface(&caps, &level), DD_OK);
  const uint32_t red = texel(level, 5, 3) >> 11;
  level->Release();
  EXPECT_EQ(red, uint32_t(((255 * 8) / 16) >> 3)) << "half of 255, in five bits";
  // Switched off, no map gets levels.
  lv::render::textureSettings().mipmapping = 0;
  ASSERT_EQ(initMaterials(), 0);
  EXPECT_FALSE(texture(0)->hasMipLevels());
}

TEST_F(TextureLoadTest, FramesSevenAndMinusOne) {
  materials(1);
  solidMap(0, 4, 4, 3, frameColour);
  ASSERT_EQ(loadIn(kARGB8888), 0);
  ASSERT_EQ(texture(0)->frameCount(), 3u);
  struct Case {
    int asked, shown;
    uint32_t texel;
  } const cases[] = {{7, 1, 0xFF00FF00u}, {-1, 2, 0xFF0000FFu}, {3, 0, 0xFFFF0000u}, {-5, 1, 0xFF00FF00u}};
  for (const Case& k : cases) {
    ASSERT_EQ(engine().SetMaterialFrame(0, k.asked, 0), 0) << k.asked;
    EXPECT_EQ(texture(0)->currentFrame(), k.shown) << k.asked;
    EXPECT_EQ(texel(texture(0)->deviceSurface(), 2, 2), k.texel) << k.asked;
  }
}

// Without management a hardware device draws from a copy in video memory, loaded from
// the frame surface; the texture's handle is then the copy's. Managed textures give 1.
TEST_F(TextureLoadTest, DeviceCopiesAndHandles) {
  CMtl* m = materials(3);
  solidMap(0, 4, 4, 3, frameColour);
  solidMap(1, 4, 4, 1, frameColour);
  solidMap(2, 4, 4, 1, frameColour);
  m[2].SetFlags(m[2].flags() | kMtlBackground);  // ground maps are never managed
  ASSERT_EQ(loadIn(kARGB8888), 0);
  EXPECT_FALSE(texture(0)->separateCopy());
  EXPECT_EQ(group->material(0)->plain().hTexture, 1u);
  EXPECT_TRUE(texture(2)->separateCopy());

  lv::render::textureSettings().autoManagement = 0;
  ASSERT_EQ(initMaterials(), 0);
  CRenderTexture* t = texture(0);
  ASSERT_TRUE(t->separateCopy());
  EXPECT_FALSE(t->managed());
  DDSURFACEDESC2 d{};
  d.dwSize = sizeof d;
  ASSERT_EQ(t->deviceSurface()->GetSurfaceDesc(&d), DD_OK);
  EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
  EXPECT_EQ(texel(t->deviceSurface(), 1, 1), 0xFFFF0000u);
  IDirect3DDevice2* device2 = nullptr;
  ASSERT_EQ(engine().device()->QueryInterface(IID_IDirect3DDevice2, reinterpret_cast<void**>(&device2)), D3D_OK);
  D3DTEXTUREHANDLE handle = 0;
  ASSERT_EQ(t->texture()->GetHandle(device2, &handle), D3D_OK);
  device2->Release();
  EXPECT_EQ(group->material(0)->plain().hTexture, handle);
  EXPECT_EQ(group->material(0)->texturedDescription().hTexture, handle);
  EXPECT_NE(group->material(1)->plain().hTexture, handle);
  // A frame change loads the copy again.
  ASSERT_EQ(engine().SetMaterialFrame(0, 2, 0), 0);
  EXPECT_EQ(texel(t->deviceSurface(), 1, 1), 0xFF0000FFu);
  // Drawing binds the copy.
  ASSERT_EQ(group->SetCurrentMaterial(0), 0);
  IDirect3DTexture2* bound = nullptr;
  ASSERT_EQ(engine().device()->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, t->texture());
  if (bound) bound->Release();
}

// A device copy that cannot be made reads, in the trace, from the load's message down
// through the step that failed to its cause.
TEST_F(TextureLoadTest, FailedDeviceCopyKeepsEveryStepOfItsText) {
  materials(1);
  solidMap(0, 4, 4, 1, frameColour);
  lv::render::textureSettings().autoManagement = 0;
  lv::render::textureSettings().mipmapping = 0;
  lv::dd::DeviceFaults& faults = lv::dd::deviceFaults();
  faults.outOfMemoryAtCreateSurface = faults.createSurfaceCalls + 2;  // the frame, then its copy
  ASSERT_EQ(loadIn(kARGB8888), 0) << "a texture never fails its material";
  EXPECT_EQ(texture(0), nullptr);
  EXPECT_NE(traceText().find("Can't Load texture m0\nCreation Video texture m0(4,4) failed!\n"
                             "Device Surface creation failed\nCAUSE: DirectDraw does not have enough memory"),
            std::string::npos)
      << traceText();
}

// A textured material, made current, binds its texture with its states; the minifying
// filter is the reduce filter only where mip levels exist, else its nearest or linear
// part.
TEST_F(TextureLoadTest, CurrentTexturedMaterial) {
  CMtl* m = materials(3);
  solidMap(0, 128, 64, 1, frameColour);  // mip levels
  solidMap(1, 100, 100, 1, frameColour);  // resampled: none
  solidMap(2, 4, 4, 1, frameColour);
  m[1].SetFlags(m[1].flags() | kMtlAlpha);
  ASSERT_EQ(loadIn(kRGB565), 0);
  IDirect3DDevice3* device = engine().device();
  auto stage = [&](D3DTEXTURESTAGESTATETYPE state) {
    DWORD v = 0;
    EXPECT_EQ(device->GetTextureStageState(0, state, &v), D3D_OK);
    return v;
  };
  auto bound = [&]() {
    IDirect3DTexture2* t = nullptr;
    EXPECT_EQ(device->GetTexture(0, &t), D3D_OK);
    if (t) t->Release();
    return t;
  };
  struct Case {
    uint32_t reduce;
    int material;
    DWORD minify, alphaOp;
  } const cases[] = {{6, 0, 6, D3DTOP_DISABLE}, {6, 1, 2, D3DTOP_MODULATE}, {5, 1, 1, D3DTOP_MODULATE},
                     {4, 0, 4, D3DTOP_DISABLE}};
  for (const Case& k : cases) {
    lv::render::textureSettings().reduceFilter = k.reduce;
    ASSERT_EQ(group->SetCurrentMaterial(uint16_t(k.material)), 0) << errorText();
    EXPECT_EQ(bound(), texture(k.material)->texture());
    EXPECT_EQ(stage(D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
    EXPECT_EQ(stage(D3DTSS_ALPHAOP), k.alphaOp) << k.material;
    EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMIN), k.minify) << k.reduce << " " << k.material;
    EXPECT_EQ(renderState(D3DRENDERSTATE_TEXTUREMAPBLEND), DWORD{D3DTBLEND_MODULATE});
  }
  // The material shows its textured description: white diffuse under the map.
  EXPECT_FLOAT_EQ(group->material(2)->texturedDescription().diffuse.g, 1.0f);
  // Textures off: the plain description and no texture.
  lv::render::renderSettings().textures = 0;
  ASSERT_EQ(group->SetCurrentMaterial(2), 0);
  EXPECT_EQ(bound(), nullptr);
}

// A lost copy is restored (the engine's Blit restores what it finds lost) and frames are
// loaded into it again afterwards.
TEST_F(TextureLoadTest, RestoreReloadsALostCopy) {
  lv::render::textureSettings().autoManagement = 0;
  materials(1);
  solidMap(0, 4, 4, 3, frameColour);
  ASSERT_EQ(loadIn(kARGB8888), 0);
  CRenderTexture* t = texture(0);
  ASSERT_TRUE(t->separateCopy());
  lv::dd::deviceFaults().loseAtPresent = lv::dd::deviceFaults().presentCalls + 1;
  EXPECT_EQ(engine().Blit(), 0) << errorText();
  EXPECT_NE(traceText().find("Blit fault, trying to restore..."), std::string::npos);
  EXPECT_EQ(t->deviceSurface()->IsLost(), DD_OK);
  EXPECT_EQ(t->systemSurface()->IsLost(), DD_OK);
  ASSERT_EQ(engine().SetMaterialFrame(0, 1, 0), 0);
  EXPECT_EQ(texel(t->deviceSurface(), 3, 3), 0xFF00FF00u);
  EXPECT_EQ(traceText().find("Loading MemoryTexture in DeviceTexture failed"), std::string::npos) << traceText();
}

// Rebuilding the render surfaces keeps the textures; a reload without keeping makes
// them again from their maps.
TEST_F(TextureLoadTest, RebuildsKeepOrRemakeTextures) {
  materials(1);
  solidMap(0, 4, 4, 1, frameColour);
  ASSERT_EQ(loadIn(kARGB8888), 0);
  CRenderTexture* before = texture(0);
  const D3DMATERIALHANDLE handle = group->material(0)->handle();
  view.resize(1280, 960);  // beyond the render surfaces: they are rebuilt
  ASSERT_EQ(engine().OnResize(), 0) << errorText();
  EXPECT_NE(traceText().find("Textures were reloaded = 0\n"), std::string::npos) << traceText();
  EXPECT_EQ(texture(0), before);
  EXPECT_EQ(group->material(0)->handle(), handle);
  EXPECT_EQ(texel(texture(0)->deviceSurface(), 0, 0), 0xFFFF0000u);
  ASSERT_EQ(group->ReloadMaterials(false), 0);
  EXPECT_NE(traceText().find("Textures were reloaded = 1\n"), std::string::npos);
  ASSERT_NE(texture(0), nullptr);
  EXPECT_EQ(texel(texture(0)->deviceSurface(), 0, 0), 0xFFFF0000u);
  EXPECT_EQ(group->SetCurrentMaterial(0), 0);
}

TEST_F(TextureLoadTest, SourcesThatCannotGiveTheirPixels) {
  struct Case {
    uint8_t bpp;
    size_t bytes;
    uint16_t frames;
  } const cases[] = {
      {24, 4 * 4 * 3 - 1, 1},  // one byte short
      {24, 4 * 4 * 3, 2},      // two frames announced, one stored
      {12, 4 * 4 * 2, 1},      // no such depth
      {8, 4 * 4, 1},           // one byte a pixel and no palette anywhere
  };
  CMtl* m = materials(int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    map(int(i), 4, 4, cases[i].bpp, std::vector<uint8_t>(cases[i].bytes, 7), cases[i].frames);
    m[i].SetName("map" + std::to_string(i));
  }
  ASSERT_EQ(loadIn(kARGB8888), 0) << "a texture never fails its material";
  const std::string trace = traceText();
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(texture(int(i)), nullptr) << i;
    EXPECT_EQ(group->material(uint16_t(i))->plain().hTexture, 0u);
    const std::string name = "map" + std::to_string(i);
    EXPECT_NE(trace.find("Can't Load texture " + name), std::string::npos) << name;
    EXPECT_NE(trace.find("Can't load " + name + " texture surface"), std::string::npos) << name;
  }
}

class SquareTextureTest : public TextureLoadTest {
  void configureFaults(lv::dd::DeviceFaults& f) override {
    f.squareOnlyTextures = true;
    f.maxTextureSize = 256;
  }
};

TEST_F(SquareTextureTest, SizesOnASquareOnlyDevice) {
  materials(3);
  solidMap(0, 300, 200, 1, frameColour);
  solidMap(1, 100, 60, 1, frameColour);
  solidMap(2, 1024, 64, 1, frameColour);
  ASSERT_EQ(loadIn(kARGB8888), 0);
  EXPECT_EQ(texture(0)->width(), 256u);
  EXPECT_EQ(texture(0)->height(), 256u);
  EXPECT_EQ(texture(1)->width(), 64u);
  EXPECT_EQ(texture(1)->height(), 64u);
  EXPECT_EQ(texture(2)->width(), 128u);  // 256 x 64 squared: F = 128
  EXPECT_NE(traceText().find("Resizing texture m0 (300*200 --> 256*256)...\n"), std::string::npos);
  EXPECT_EQ(texel(texture(1)->deviceSurface(), 63, 63), 0xFFFF0000u);
}

// 8-bit textures show the map's own palette or the scene's; a one-byte map writes its
// indices (through the remap array into the scene palette), a colour map the nearest entry.
TEST_F(TextureLoadTest, PalettizedTextures) {
  CMtl* m = materials(4);
  std::vector<color> own(256, color{0, 0, 0});
  own[1] = {10, 20, 30}, own[2] = {200, 100, 50};
  map(0, 2, 2, 8, {1, 2, 2, 1});
  m[0].SetPalette(palette(own));
  std::vector<color> scene(256);
  for (int i = 0; i < 256; ++i) scene[size_t(i)] = color{uint8_t(i), uint8_t(255 - i), 0};
  table.SetSlotIndex(kSlotPalette, palette(scene));
  std::vector<uint8_t> remap(256);
  for (int i = 0; i < 256; ++i) remap[size_t(i)] = uint8_t(255 - i);
  map(1, 2, 2, 8, {0, 1, 2, 3});
  m[1].SetRemap(block(remap, kDskRemapTable));
  // Entry i of the scene palette is (i, 255 - i, 0): two exact, one nearest, one tie.
  map(2, 2, 2, 24, {250, 5, 0, 3, 252, 0, 60, 197, 0, 128, 128, 0});
  map(3, 4, 2, 8, {1, 2, 1, 2, 2, 1, 2, 1});  // resampled to ... stays 4 x 2 (powers of two)
  m[3].SetPalette(palette(own));
  ASSERT_EQ(loadIn(kPal8), 0) << errorText();
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(texture(i), nullptr) << i;
    EXPECT_TRUE(texture(i)->palettized());
    EXPECT_FALSE(texture(i)->hasMipLevels());
  }
  IDirectDrawSurface4* s0 = texture(0)->deviceSurface();
  EXPECT_EQ(texel(s0, 0, 0), 1u);
  EXPECT_EQ(texel(s0, 1, 0), 2u);
  EXPECT_EQ(surfacePalette(s0)[2].peRed, 200);
  IDirectDrawSurface4* s1 = texture(1)->deviceSurface();
  EXPECT_EQ(texel(s1, 0, 0), 255u);
  EXPECT_EQ(texel(s1, 1, 1), 252u);
  EXPECT_EQ(surfacePalette(s1)[252].peRed, 252);
  IDirectDrawSurface4* s2 = texture(2)->deviceSurface();
  EXPECT_EQ(texel(s2, 0, 0), 250u);
  EXPECT_EQ(texel(s2, 1, 0), 3u);
  EXPECT_EQ(texel(s2, 0, 1), 59u);   // (59, 196): distance 2, against 4 for (58, 197) and (60, 195)
  EXPECT_EQ(texel(s2, 1, 1), 127u);  // (127, 128) and (128, 127) equally near: the earlier
  EXPECT_EQ(texel(texture(3)->deviceSurface(), 3, 1), 1u);
}

// A 24-bit map of a scene without palette gets its own, quantized and kept in the table.
TEST_F(TextureLoadTest, QuantizedPaletteForAColourMap) {
  CMtl* m = materials(2);
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), {uint8_t(i < 32 ? 200 : 20), 40, uint8_t(i < 32 ? 0 : 90)});
  map(0, 8, 8, 24, pixels);
  map(1, 8, 8, 16, std::vector<uint8_t>(128, 0));  // no palette can be had for it
  m[1].SetName("plain16");
  ASSERT_EQ(loadIn(kPal8), 0);
  const uint16_t d = material(0).palette();
  ASSERT_NE(d, kNone);
  ASSERT_TRUE(table.Present(d));
  EXPECT_EQ(table.Descriptor(d)->bytes(), 768u);
  const uint8_t* colours = table.Block(d);
  ASSERT_NE(texture(0), nullptr);
  IDirectDrawSurface4* s = texture(0)->deviceSurface();
  const auto entries = surfacePalette(s);
  for (auto [x, y, r, b] : {std::tuple{0, 0, 200, 0}, {7, 3, 200, 0}, {0, 4, 20, 90}, {7, 7, 20, 90}}) {
    const uint32_t index = texel(s, uint32_t(x), uint32_t(y));
    EXPECT_EQ(entries[index].peRed, r) << x << "," << y;
    EXPECT_EQ(entries[index].peBlue, b) << x << "," << y;
    EXPECT_EQ(colours[3 * index], r);
  }
  EXPECT_EQ(texture(1), nullptr);
  EXPECT_NE(traceText().find("Can't get texture palette"), std::string::npos);
  // Loading again uses the palette now kept: no second one is added.
  ASSERT_EQ(initMaterials(), 0);
  EXPECT_EQ(material(0).palette(), d);
}

TEST(MedianCut, Palettes) {
  const uint8_t grey[] = {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};
  const auto one = lv::render::MedianCutPalette(grey, 4, 255);
  ASSERT_EQ(one.size(), 1u) << "no spread: the first box stays alone";
  EXPECT_EQ(one[0], (color{90, 90, 90}));

  // Two colours: boxes are cut until none has any spread, so each entry is one of them.
  std::vector<uint8_t> two;
  for (int i = 0; i < 400; ++i) two.insert(two.end(), {uint8_t(i % 2 ? 250 : 10), 5, 5});
  const auto split = lv::render::MedianCutPalette(two.data(), 400, 255);
  ASSERT_GE(split.size(), 2u);
  int dark = 0, bright = 0;
  for (const color& c : split) {
    EXPECT_TRUE(c == (color{10, 5, 5}) || c == (color{250, 5, 5})) << int(c.r);
    (c.r == 10 ? dark : bright) += 1;
  }
  EXPECT_GT(dark, 0);
  EXPECT_GT(bright, 0);

  // Many colours: at most k entries.
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 30000; ++i) ramp.insert(ramp.end(), {uint8_t(i), uint8_t(i / 256), uint8_t(i * 7)});
  const auto many = lv::render::MedianCutPalette(ramp.data(), 30000, 255);
  EXPECT_EQ(many.size(), 255u);
  EXPECT_EQ(lv::render::MedianCutPalette(ramp.data(), 30000, 16).size(), 16u);
}

// The sample comes from a generator of the quantizer's own: the same palette every time,
// whatever else seeded or drew from the run-time library's generator.
TEST(MedianCut, SameMapSamePalette) {
  std::vector<uint8_t> noise;
  uint32_t x = 12345;
  for (int i = 0; i < 3 * 50000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(uint8_t(x >> 16));
  }
  const auto first = lv::render::MedianCutPalette(noise.data(), 50000, 64);
  std::srand(99);
  for (int i = 0; i < 17; ++i) (void)std::rand();
  const auto second = lv::render::MedianCutPalette(noise.data(), 50000, 64);
  EXPECT_EQ(first, second);
  std::srand(7);
  EXPECT_EQ(lv::render::MedianCutPalette(noise.data(), 50000, 64), first);
}

}  // namespace
