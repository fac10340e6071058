// A stand-in render engine file for the program's start-up tests: a real descriptor
// (name, description, version) whose engine draws nothing but answers as a windowed
// engine would. Built twice: with the version of the engines the program accepts, and
// (LV_APPTEST_ENGINE_VERSION) with an older one that the chooser must never offer; a
// third build (LV_APPTEST_SECOND_INTERFACE) also offers the second interface with one
// full-screen device, "Stand-in Card", and appends each device it is asked to select
// ("select NAME") to the file named by LV_APPTEST_ENGINE_LOG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "irender.h"

#ifndef LV_APPTEST_ENGINE_VERSION
#define LV_APPTEST_ENGINE_VERSION 0x0500
#endif

namespace {

class TestEngine final : public IRender {
 public:
  int init(char*, int) override { return 0; }
  int close() override { return 0; }
  int systemMessage(MSG*) override { return 0; }
  int handleMessage() override { return 0; }
  int handleCycle() override { return 0; }

  int32_t Create(HWND, HWND view, int, uint32_t, uint32_t, uint32_t) override {
    valid_ = view != 0;
    return valid_ ? 0 : lv::render::kNotSupported;
  }
  void Destroy() override { valid_ = false; }
  int IsValid() override { return valid_ ? 1 : 0; }
  int32_t ClearRender() override { return 0; }
  int32_t Blit() override { return 0; }
  int32_t RealizePalette() override { return 0; }
  const std::string* GetErrorText() override { return &text_; }

 private:
  bool valid_ = false;
  std::string text_;
};

class TestEngineDesc final : public IRenderDesc {
 public:
  const char* name() override { return "Test Engine"; }
  const char* description() override { return "Stand-in engine of the start-up tests"; }
  uint16_t version() override { return LV_APPTEST_ENGINE_VERSION; }
  IRender* instance() override { return &engine_; }

 private:
  TestEngine engine_;
};

TestEngineDesc theDesc;

}  // namespace

extern "C" __attribute__((visibility("default"))) IRenderDesc* GetRenderDesc() { return &theDesc; }

#ifdef LV_APPTEST_SECOND_INTERFACE
namespace {

class TestDevices final : public IRender2 {
 public:
  int ShadowsOn() override { return 0; }
  int32_t CastShadow(int, unsigned short, double) override { return 0; }
  int32_t DrawShadows(int) override { return 0; }
  int32_t GetDeviceInfo(RenderDeviceInfo* info) override {
    *info = RenderDeviceInfo();
    std::string("Stand-in Card").copy(info->name, sizeof(info->name) - 1);
    return 0;
  }
  int32_t SelectFullscreenDevice(const char* name) override {
    if (const char* log = std::getenv("LV_APPTEST_ENGINE_LOG"))
      if (FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "select %s\n", name);
        std::fclose(f);
      }
    return std::string(name) == "Stand-in Card" ? 0 : static_cast<int32_t>(0x88762715);  // not found
  }
  int32_t Operation5() override { return 0; }
  int32_t Operation6() override { return 0; }
};

class TestDevicesDesc final : public IRenderDesc2 {
 public:
  const char* name() override { return "Test Engine"; }
  const char* description() override { return "Stand-in engine with full-screen devices"; }
  uint16_t version() override { return 0x101; }
  IRender2* instance() override { return &devices_; }

 private:
  TestDevices devices_;
};

TestDevicesDesc theDesc2;

}  // namespace

extern "C" __attribute__((visibility("default"))) IRenderDesc2* GetRenderDesc2() { return &theDesc2; }
#endif
