// Pins whole frames: a small lit, textured, depth-tested scene is rendered under a table of
// pipeline settings and the colour and depth buffers are hashed. The rasteriser promises the
// same pixels on every x86-64 machine, so any change of result in span setup, per-pixel work
// or vertex processing shows here as a changed hash, even where the analytic probes still pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ddraw/rasterbands.h"
#include "platform/ddraw/tests/ddrawfixture.h"
#include "platform/ddraw/whitespan.h"

namespace {

constexpr uint32_t kWidth = 160, kHeight = 120;

struct Setting {
  const char* name;
  uint32_t colourBits, depthBits;
  DWORD mag, min;        // TEXTUREMAG, TEXTUREMIN
  uint32_t mipLevels;    // of a 64 x 64 texture (0: no texture)
  bool oddTexture;       // a 48 x 40 texture instead: not a power of two
  bool fog, specular, blend, dither, affine, pointLight;
  uint64_t colourHash, depthHash;
  bool white = false;  // self-lit white, as a panorama's sheets are: every vertex exactly white
};

// FNV-1a over the visible bytes of every row.
uint64_t hashSurface(IDirectDrawSurface4* s) {
  DDSURFACEDESC2 d = lvtest::surfaceDesc();
  EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
  const uint32_t bytes = (d.ddpfPixelFormat.dwFlags & DDPF_ZBUFFER ? d.ddpfPixelFormat.dwZBufferBitDepth
                                                                     : d.ddpfPixelFormat.dwRGBBitCount) / 8;
  const uint32_t rowBytes = d.dwWidth * (bytes == 3 ? 4 : bytes);
  uint64_t h = 14695981039346656037ull;
  for (DWORD y = 0; y < d.dwHeight; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
    for (uint32_t i = 0; i < rowBytes; ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  s->Unlock(nullptr);
  return h;
}

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

class FrameChecksum : public lvtest::DeviceFixture, public ::testing::WithParamInterface<Setting> {
 protected:
  void renderScene(const Setting& s, DWORD fill = D3DFILL_SOLID) {
    release();
    build(kWidth, kHeight, s.colourBits, s.depthBits);
    device->SetRenderState(D3DRENDERSTATE_FILLMODE, fill);
    D3DMATERIAL m{};
    m.dwSize = sizeof(m);
    m.diffuse = {1, 1, 1, 0.7f};
    m.ambient = {1, 1, 1, 1};
    m.specular = {1, 1, 1, 1};
    m.power = s.specular ? 12.0f : 0.0f;
    if (s.white) m.emissive = {1, 1, 1, 1};
    ASSERT_EQ(material->SetMaterial(&m), D3D_OK);
    device->SetLightState(D3DLIGHTSTATE_MATERIAL, materialHandle);
    device->SetLightState(D3DLIGHTSTATE_AMBIENT, 0x00202020);
    addLight(D3DLIGHT_DIRECTIONAL, {1, 0.9f, 0.8f, 0}, {0, 0, 0}, {0.3f, -0.4f, 1});
    if (s.pointLight) addLight(D3DLIGHT_POINT, {0.2f, 0.4f, 1, 0}, {0.5f, 0.3f, 1.2f}, {0, 0, 1});
    D3DMATRIX identity = lvtest::identityMatrix();
    D3DMATRIX proj = lvtest::projection(1.5707964f, 1.0f, 100.0f);
    device->SetTransform(D3DTRANSFORMSTATE_WORLD, &identity);
    device->SetTransform(D3DTRANSFORMSTATE_VIEW, &identity);
    device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, s.mag);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, s.min);
    device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, s.dither);
    device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, !s.affine);
    if (s.specular) device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 1);
    if (s.fog) {
      const float start = 1.5f, end = 3.0f;
      DWORD a, b;
      std::memcpy(&a, &start, 4);
      std::memcpy(&b, &end, 4);
      device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
      device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00406080);
      device->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
      device->SetLightState(D3DLIGHTSTATE_FOGSTART, a);
      device->SetLightState(D3DLIGHTSTATE_FOGEND, b);
    }
    if (s.blend) {
      device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
      device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    IDirect3DTexture2* t = nullptr;
    if (s.mipLevels) {
      const uint32_t w = s.oddTexture ? 48 : 64, h = s.oddTexture ? 40 : 64;
      t = makeTexture(w, h, lvtest::rgbFormat(16), s.mipLevels, [](uint32_t level, uint32_t x, uint32_t y) {
        const uint32_t checker = (((x << level) / 8 + (y << level) / 8) & 1) ? 0xFFE0u : 0x841Fu;
        return checker ^ ((x * 37 + y * 11 + level * 1013) & 0x0841u);  // texel noise for the filters to show
      });
      ASSERT_NE(t, nullptr);
    }
    clear(0x00304050);
    device->BeginScene();
    drawSheet(DWORD{0});
    device->EndScene();
    if (t) t->Release();
  }

  void addLight(D3DLIGHTTYPE type, D3DCOLORVALUE colour, D3DVECTOR position, D3DVECTOR direction) {
    IDirect3DLight* light = nullptr;
    ASSERT_EQ(d3d->CreateLight(&light, nullptr), D3D_OK);
    D3DLIGHT2 l{};
    l.dwSize = sizeof(l);
    l.dltType = type;
    l.dcvColor = colour;
    l.dvPosition = position;
    l.dvDirection = direction;
    l.dvRange = 4;
    l.dvAttenuation0 = 0.2f;
    l.dvAttenuation1 = 0.8f;
    l.dwFlags = D3DLIGHT_ACTIVE;
    light->SetLight(reinterpret_cast<LPD3DLIGHT>(&l));
    viewport->AddLight(light);
    light->Release();
  }

  // A rippled sheet of 24 x 18 quads across the view, tilted so that depth and texture
  // scale change over it, with a tall pyramid that pokes through it in front.
  void drawSheet(DWORD flags) {
    constexpr int nx = 24, ny = 18;
    std::vector<D3DVERTEX> v;
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const float x = -2.4f + 4.8f * i / nx, y = -1.8f + 3.6f * j / ny;
        const float z = 2.2f + 0.35f * y + 0.15f * std::sin(x * 3) * std::cos(y * 3);
        v.push_back(lvtest::vertex(x, y, z, -0.3f * std::cos(x * 3), 0.3f * std::sin(y * 3), -1, i / 3.0f, j / 3.0f));
      }
    std::vector<WORD> indices = lvtest::gridIndices(nx, ny);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, v.data(), static_cast<DWORD>(v.size()),
                                           indices.data(), static_cast<DWORD>(indices.size()), flags),
              D3D_OK);
    std::vector<D3DVERTEX> pyramid = {
        lvtest::vertex(-0.6f, -0.6f, 1.6f, -0.7f, 0, -0.7f, 0, 1),   lvtest::vertex(0.1f, 0.9f, 2.6f, 0, 0.6f, -0.8f, 0.5f, 0),
        lvtest::vertex(0.5f, -0.5f, 1.5f, 0.7f, 0, -0.7f, 1, 1),     lvtest::vertex(0.5f, -0.5f, 1.5f, 0.7f, 0, -0.7f, 0, 1),
        lvtest::vertex(0.1f, 0.9f, 2.6f, 0, 0.6f, -0.8f, 0.5f, 0),   lvtest::vertex(0.9f, -0.2f, 2.9f, 0.9f, 0.1f, -0.2f, 1, 1),
    };
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_VERTEX, pyramid.data(), static_cast<DWORD>(pyramid.size()), flags),
              D3D_OK);
  }
};

TEST_P(FrameChecksum, ColourAndDepthStayTheSame) {
  const Setting& s = GetParam();
  renderScene(s);
  const uint64_t colourHash = hashSurface(target), depthHash = hashSurface(depth);
  char got[80];
  std::snprintf(got, sizeof(got), "0x%016llXull, 0x%016llXull", static_cast<unsigned long long>(colourHash),
                static_cast<unsigned long long>(depthHash));
  EXPECT_EQ(colourHash, s.colourHash) << s.name << " now gives " << got;
  EXPECT_EQ(depthHash, s.depthHash) << s.name << " now gives " << got;
}

// A frame drawn in bands of rows on several threads is the same bytes as on one: solid (the
// pinned hashes), as lines and as points.
TEST_P(FrameChecksum, SameBytesOnEveryNumberOfThreads) {
  const Setting& s = GetParam();
  for (DWORD fill : {D3DFILL_SOLID, D3DFILL_WIREFRAME, D3DFILL_POINT}) {
    lv::dd::setRasterThreads(1);
    renderScene(s, fill);
    const uint64_t colourHash = hashSurface(target), depthHash = hashSurface(depth);
    if (fill == D3DFILL_SOLID) {
      EXPECT_EQ(colourHash, s.colourHash);
      EXPECT_EQ(depthHash, s.depthHash);
    }
    for (int threads : {2, 3, 4, 7}) {
      lv::dd::setRasterThreads(threads);
      renderScene(s, fill);
      EXPECT_EQ(hashSurface(target), colourHash) << s.name << ", fill " << fill << ", " << threads << " threads";
      EXPECT_EQ(hashSurface(depth), depthHash) << s.name << ", fill " << fill << ", " << threads << " threads";
    }
  }
  lv::dd::setRasterThreads(0);
}

// Where the machine has AVX2 the white bilinear spans over 32-bit depth take it; without it
// (turned off here) they take the SSE2 form: both give the pinned bytes.
TEST_P(FrameChecksum, SameBytesWithoutTheAvx2Span) {
  const Setting& s = GetParam();
  lv::dd::raster::setAvx2Runs(false);
  renderScene(s);
  lv::dd::raster::setAvx2Runs(true);
  EXPECT_EQ(hashSurface(target), s.colourHash) << s.name;
  EXPECT_EQ(hashSurface(depth), s.depthHash) << s.name;
}

constexpr DWORD kPoint = D3DFILTER_NEAREST, kLinear = D3DFILTER_LINEAR;

// clang-format off
const Setting kSettings[] = {
  // name                 colour z  mag      min                         mips odd   fog    spec   blend  dither affine point
  {"bilinear32z16",        32, 16, kLinear, kLinear,                     1,  false, false, false, false, false, false, false,
   0x60F8AE1FD2FAD498ull, 0xC59EB9DD266809BFull},
  {"point565z32",          16, 32, kPoint,  kPoint,                      1,  false, false, false, false, false, false, true,
   0x41AD2ED74A4AE75Aull, 0xB93BF032118C1BABull},
  {"untextured32z24",      32, 24, kPoint,  kPoint,                      0,  false, false, false, false, false, false, true,
   0x66A29B8399DA7413ull, 0x4B8F69FCEDA668EAull},
  {"trilinear32z16",       32, 16, kLinear, D3DFILTER_LINEARMIPLINEAR,   7,  false, false, false, false, false, false, false,
   0x70C2A96044CE418Bull, 0xC59EB9DD266809BFull},
  {"mipnearest565z16",     16, 16, kPoint,  D3DFILTER_MIPNEAREST,        7,  false, false, false, false, false, false, false,
   0x1375B1E1BD012ED0ull, 0xC59EB9DD266809BFull},
  {"oddsize32z16",         32, 16, kLinear, kLinear,                     1,  true,  false, false, false, false, false, false,
   0x973905BEB8466F8Cull, 0xC59EB9DD266809BFull},
  {"affine32z16",          32, 16, kLinear, kLinear,                     1,  false, false, false, false, false, true,  false,
   0x87E6942A01B3DD98ull, 0xC59EB9DD266809BFull},
  {"fogspecular32z16",     32, 16, kLinear, kLinear,                     1,  false, true,  true,  false, false, false, true,
   0x5DAE8780E0F81B40ull, 0xC59EB9DD266809BFull},
  {"blenddither565z16",    16, 16, kLinear, kLinear,                     1,  false, false, false, true,  true,  false, false,
   0x308489AAE228F752ull, 0xC59EB9DD266809BFull},
  // The level of detail's other uses: nearest level, linear between levels of nearest
  // texels, a short chain that the far sheet runs past, magnifying and minifying
  // differently without levels, and trilinear without perspective.
  {"linearmipnearest32z32", 32, 32, kLinear, D3DFILTER_LINEARMIPNEAREST,  7,  false, false, false, false, false, false, false,
   0x80B025098DAE21BDull, 0xB93BF032118C1BABull},
  {"miplinear565z16",      16, 16, kPoint,  D3DFILTER_MIPLINEAR,         7,  false, false, false, false, false, false, false,
   0xB61967D7B9E70052ull, 0xC59EB9DD266809BFull},
  {"shortchain32z16",      32, 16, kLinear, D3DFILTER_LINEARMIPLINEAR,   2,  false, false, false, false, false, false, false,
   0xD3EB02D8B796CA8Bull, 0xC59EB9DD266809BFull},
  {"minpoint32z16",        32, 16, kLinear, kPoint,                      1,  false, false, false, false, false, false, false,
   0xAE154608AAA503C5ull, 0xC59EB9DD266809BFull},
  {"trilinearaffine565z24", 16, 24, kLinear, D3DFILTER_LINEARMIPLINEAR,  7,  false, false, false, false, false, true,  false,
   0xCA5A94248944EC21ull, 0x4B8F69FCEDA668EAull},
  // Dithered 16-bit targets without blending, as a 16-bit full-screen mode draws them.
  {"dither565z16",         16, 16, kLinear, kLinear,                     1,  false, false, false, false, true,  false, true,
   0x4BE931E2B02C349Bull, 0xC59EB9DD266809BFull},
  {"dithertrilinear565z32", 16, 32, kLinear, D3DFILTER_LINEARMIPLINEAR,  7,  false, false, false, false, true,  false, false,
   0xB0A692A937A9D39Full, 0xB93BF032118C1BABull},
  {"ditheruntextured565z16", 16, 16, kPoint, kPoint,                     0,  false, false, false, false, true,  false, true,
   0xB0202CFBA94ECB9Aull, 0xC59EB9DD266809BFull},
  // Self-lit white sheets: the texture as it is, through every sampler and depth buffer.
  {"whitebilinear32z32",   32, 32, kLinear, kLinear,                     1,  false, false, false, false, false, false, false,
   0xD559B95BA4136473ull, 0xB93BF032118C1BABull, true},
  {"whitebilinear32z16",   32, 16, kLinear, kLinear,                     1,  false, false, false, false, false, true,  false,
   0x0803D66A3ACB1D65ull, 0xC59EB9DD266809BFull, true},
  {"whiteoddbilinear32z24", 32, 24, kLinear, kLinear,                    1,  true,  false, false, false, false, false, false,
   0x5A4BAC21ADACD1DEull, 0x4B8F69FCEDA668EAull, true},
  {"whitetrilinear565z16", 16, 16, kLinear, D3DFILTER_LINEARMIPLINEAR,   7,  false, false, false, false, true,  false, false,
   0xCE3DF9AD579FF89Full, 0xC59EB9DD266809BFull, true},
  {"whitepoint32z16",      32, 16, kPoint,  kPoint,                      1,  false, false, false, false, false, true,  true,
   0xC3FE8AEF3662196Cull, 0xC59EB9DD266809BFull, true},
  {"whiteuntextured32z24", 32, 24, kPoint,  kPoint,                      0,  false, false, false, false, false, false, false,
   0xFC24F65A4926B37Cull, 0x4B8F69FCEDA668EAull, true},
  {"whitemipnearest32z32", 32, 32, kPoint,  D3DFILTER_MIPNEAREST,        7,  false, false, false, false, false, false, false,
   0x045097D3A6E441D4ull, 0xB93BF032118C1BABull, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Settings, FrameChecksum, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<Setting>& i) { return std::string(i.param.name); });

}  // namespace
