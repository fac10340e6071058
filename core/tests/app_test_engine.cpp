// A stand-in render engine file for the program's start-up tests: a real descriptor
// (name, description, version) whose engine draws nothing but answers as a windowed
// engine would. Built twice: with the version of the engines the program accepts, and
// (LV_APPTEST_ENGINE_VERSION) with an older one that the chooser must never offer.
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
