#pragma once
// The render-engine contract between the program and an engine module (".dlr"): the
// engine interface IRender, its descriptor, the optional second interface and the value
// types they pass. The slot order of every virtual operation is binary contract: IRender
// begins with the QXRStream operations (slots 1 to 5), so an engine is also a bus stream.
// Window and device-context handles are 32-bit handles of the process-wide handle table.
#include <cstdint>
#include <string>

#include "platform/msg.h"
#include "scenerecords.h"
#include "stream.h"
#include "vecmath.h"

class CDskTbl;
struct PALETTEENTRY;

namespace lv::render {
// Handles of windows and device contexts as the contract passes them.
using WindowHandle = uint32_t;
using DCHandle = uint32_t;

struct RECT {
  int32_t left, top, right, bottom;
};
using lv::POINT;

// The code of every operation an engine leaves alone ("Action not supported").
constexpr int32_t kNotSupported = static_cast<int32_t>(0x88762716);
}  // namespace lv::render

// A Direct3D render-state number, handed to the device unchanged.
using TRenderState = uint32_t;

// A rectangle as fractions (0 to 1) of the port's render area.
struct CFRect {
  float left, top, right, bottom;
};
static_assert(sizeof(CFRect) == 16);

// A height-field strip: vertices of 32 bytes (position, normal, texture u v).
struct TERRAIN_Strip {
  const void* vertices;
  uint32_t count;
};

// The box of a strip, laid out as a CBox.
struct TERRAIN_StripBox {
  float minX, minY, minZ, maxX, maxY, maxZ;
};
static_assert(sizeof(TERRAIN_StripBox) == 24);
static_assert(sizeof(CBox) == 24);

using DrawStripCallback = int (*)(const TERRAIN_Strip*);
using BoxInViewCallback = int (*)(const TERRAIN_StripBox*);

class IRender : public QXRStream {
 public:
  using HWND = lv::render::WindowHandle;
  using HDC = lv::render::DCHandle;
  using RECT = lv::render::RECT;
  using POINT = lv::render::POINT;

  IRender() = default;
  IRender(const IRender&) = default;
  IRender& operator=(const IRender&) = default;
  ~IRender() override = default;

  // slots 1 to 5: the stream operations (QXRStream), pure.
  // slot 6
  virtual int32_t Create(HWND mainWindow, HWND viewWindow, int fullScreen, uint32_t width, uint32_t height,
                         uint32_t bitsPerPixel) = 0;
  virtual void Destroy() {}                                                             // 7
  virtual int32_t InitGroup(int, CDskTbl*) { return kNS; }                               // 8
  virtual void FiniGroup(int) {}                                                         // 9
  virtual int32_t InitTransforms(int) { return kNS; }                                    // 10
  virtual int32_t SetViewTransform(int, matrix*) { return kNS; }                         // 11
  virtual int32_t SetWorldTransform(int, matrix*) { return kNS; }                        // 12
  virtual int32_t SetProjTransform(int, matrix*) { return kNS; }                         // 13
  virtual int32_t SetProjTransform(int, float, double, double) { return kNS; }           // 14
  virtual int32_t InitLights(int, light*, unsigned short) { return kNS; }                // 15
  virtual int32_t UpdateLight(int, light*, unsigned short) { return kNS; }               // 16
  virtual void FiniLights(int) {}                                                        // 17
  virtual int32_t SetAmbientColor(color) { return kNS; }                                 // 18
  virtual int32_t InitMaterials(int, CMtl*, unsigned short) { return kNS; }              // 19
  virtual int32_t UpdateMaterial(int, CMtl*, unsigned short) { return kNS; }             // 20
  virtual void FiniMaterials(int) {}                                                     // 21
  virtual int32_t SetCurrentMaterial(int, unsigned short) { return kNS; }                // 22
  virtual int32_t SetMaterialFrame(int, int, unsigned short) { return kNS; }             // 23
  virtual int32_t InitMeshes(int, object*, unsigned short) { return kNS; }               // 24
  virtual int32_t UpdateMesh(int, object*, unsigned short) { return kNS; }               // 25
  virtual void FiniMeshes(int) {}                                                        // 26
  virtual int32_t InitViewports(int, CFRect*, unsigned short) { return kNS; }            // 27
  virtual int32_t UpdateViewport(int, CFRect*, unsigned short) { return kNS; }           // 28
  virtual void FiniViewports(int) {}                                                     // 29
  virtual int32_t SetBackground(int, unsigned short) { return kNS; }                     // 30
  virtual int32_t ClearCurrentViewport(int, int) { return kNS; }                         // 31
  virtual int32_t SetCurrentViewport(int, unsigned short) { return kNS; }                // 32
  virtual int32_t GetCurrentViewport(RECT*) { return kNS; }                              // 33
  virtual int32_t IsBoxInView(CBox*, int*) { return kNS; }                               // 34
  virtual int32_t BeginRender() { return kNS; }                                          // 35
  virtual int32_t EndRender() { return kNS; }                                            // 36
  virtual int32_t RenderMesh(int, unsigned short) { return kNS; }                        // 37
  virtual int32_t SetRenderState(TRenderState, uint32_t) { return kNS; }                 // 38
  virtual int32_t Restore() { return 0; }                                                // 39
  virtual int32_t Blit() { return kNS; }                                                 // 40
  virtual int32_t ClearRender() { return kNS; }                                          // 41
  virtual int32_t SetRenderDefaults() { return kNS; }                                    // 42
  virtual int32_t SetPalette(color*) { return kNS; }                                     // 43
  virtual int32_t SetPalette(PALETTEENTRY*) { return kNS; }                              // 44
  virtual int32_t RealizePalette() { return kNS; }                                       // 45
  virtual int32_t GetZValue(POINT*, uint32_t*) { return kNS; }                           // 46
  virtual int32_t FlipToGDI(int) { return kNS; }                                         // 47
  virtual int32_t FlipToFullscreen(int) { return kNS; }                                  // 48
  virtual int32_t GetModeInfo(uint32_t&, uint32_t&, uint32_t&) { return kNS; }           // 49
  virtual int32_t GetFullModeInfo(uint32_t&, uint32_t&, uint32_t&) { return kNS; }       // 50
  virtual int GetOrder() { return 0; }                                                   // 51
  virtual int IsValid() { return 0; }                                                    // 52
  virtual int IsFullscreen() { return 0; }                                               // 53
  virtual int IsPalettized() { return 0; }                                               // 54
  virtual int32_t OnMove() { return 0; }                                                 // 55
  virtual int32_t OnResize() { return 0; }                                               // 56
  virtual int32_t GetDC(HDC&) { return kNS; }                                            // 57
  virtual void ReleaseDC() {}                                                            // 58
  virtual int32_t CallProperties() { return kNS; }                                       // 59
  virtual int32_t CallSetup() { return kNS; }                                            // 60
  virtual DrawStripCallback GetDrawStripCallback() { return nullptr; }                   // 61
  virtual BoxInViewCallback GetBoxInViewCallback() { return nullptr; }                   // 62
  // slot 63: the engine's last status text, valid until the next call that sets a status.
  virtual const std::string* GetErrorText() = 0;

 private:
  static constexpr int32_t kNS = lv::render::kNotSupported;
};

// What GetRenderDesc returns; the module owns it and its engine object.
class IRenderDesc {
 public:
  IRenderDesc() = default;
  IRenderDesc(const IRenderDesc&) = default;
  IRenderDesc& operator=(const IRenderDesc&) = default;
  virtual const char* name() = 0;         // slot 0
  virtual const char* description() = 0;  // slot 1
  virtual uint16_t version() = 0;         // slot 2
  virtual IRender* instance() = 0;        // slot 3

 protected:
  ~IRenderDesc() = default;
};

// The optional second interface (shadows, device information, full-screen device choice).
// This engine declares it only: it offers no second descriptor.
// The full-screen device as the second interface describes it: its name (the host keeps
// it for the next start) and its origin on the desktop (where full screen places the view).
struct RenderDeviceInfo {
  char name[64] = {};
  int32_t left = 0;
  int32_t top = 0;
};

class IRender2 {
 public:
  IRender2() = default;
  IRender2(const IRender2&) = default;
  IRender2& operator=(const IRender2&) = default;
  // The three operations the scene stream calls, the two of the host's engine choice;
  // the last two stay unnamed until something defines them.
  virtual int ShadowsOn() = 0;                                                 // slot 0
  virtual int32_t CastShadow(int group, unsigned short object, double far) = 0;  // slot 1
  virtual int32_t DrawShadows(int group) = 0;                                  // slot 2
  // The selected full-screen device; 0 when info was filled.
  virtual int32_t GetDeviceInfo(RenderDeviceInfo* info) = 0;                   // slot 3
  // Selects the full-screen device by name (an empty or unknown name leaves the
  // engine's own choice); 0 when selected.
  virtual int32_t SelectFullscreenDevice(const char* name) = 0;                // slot 4
  virtual int32_t Operation5() = 0;                                            // slot 5
  virtual int32_t Operation6() = 0;                                            // slot 6

 protected:
  ~IRender2() = default;
};

class IRenderDesc2 {
 public:
  IRenderDesc2() = default;
  IRenderDesc2(const IRenderDesc2&) = default;
  IRenderDesc2& operator=(const IRenderDesc2&) = default;
  virtual const char* name() = 0;
  virtual const char* description() = 0;
  virtual uint16_t version() = 0;
  virtual IRender2* instance() = 0;

 protected:
  ~IRenderDesc2() = default;
};

extern "C" {
using GetRenderDescFn = IRenderDesc* (*)();
using GetRenderDesc2Fn = IRenderDesc2* (*)();
}
#define QXR_RENDER_ENTRY "GetRenderDesc"
#define QXR_RENDER_ENTRY2 "GetRenderDesc2"
