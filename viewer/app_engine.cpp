#include "viewer/app_engine.h"

#include <utility>

#include "irender.h"
#include "platform/ddraw/ddraw.h"
#include "platform/profile.h"
#include "viewer/engine_settings.h"

bool deviceLayerStarts() {
  LPDIRECTDRAW directDraw = nullptr;
  if (DirectDrawCreate(nullptr, &directDraw, nullptr) != 0 || !directDraw) return false;
  directDraw->Release();
  return true;
}

bool RenderEngineBinding::load(const std::string& path) {
  release();
  lv::LibraryHandle library = lv::loadLibrary(path);
  if (!library) return false;
  auto get = reinterpret_cast<GetRenderDescFn>(lv::getProcAddress(library, QXR_RENDER_ENTRY));
  IRenderDesc* desc = get ? get() : nullptr;
  IRender* engine = desc ? desc->instance() : nullptr;
  if (!engine) {
    lv::freeLibrary(library);
    return false;
  }
  module_ = library;
  engine_ = engine;
  const char* name = desc->name();
  name_ = name ? name : "";
  path_ = path;
  auto get2 = reinterpret_cast<GetRenderDesc2Fn>(lv::getProcAddress(library, QXR_RENDER_ENTRY2));
  if (IRenderDesc2* desc2 = get2 ? get2() : nullptr; desc2 && desc2->version() > 0x100) engine2_ = desc2->instance();
  return true;
}

ErrorStatus RenderEngineBinding::create(uint32_t mainWindow, uint32_t viewWindow) {
  lv::Profile& profile = lv::appProfile();
  uint32_t width = profile.getDword("Fullscreen", "Width").value_or(0);
  uint32_t height = profile.getDword("Fullscreen", "Height").value_or(0);
  uint32_t bitsPerPixel = profile.getDword("Fullscreen", "BPP").value_or(0);
  return create(mainWindow, viewWindow, width, height, bitsPerPixel, SavedDeviceName(profile));
}

void RenderEngineBinding::swap(RenderEngineBinding& other) {
  std::swap(module_, other.module_);
  std::swap(engine_, other.engine_);
  std::swap(engine2_, other.engine2_);
  std::swap(name_, other.name_);
  std::swap(path_, other.path_);
}

ErrorStatus RenderEngineBinding::create(uint32_t mainWindow, uint32_t viewWindow, uint32_t width, uint32_t height,
                                        uint32_t bitsPerPixel, const std::string& device) {
  lv::Profile& profile = lv::appProfile();
  SelectDevice(engine2_, device);
  int32_t result = engine_->Create(mainWindow, viewWindow, 0, width, height, bitsPerPixel);
  if (result == 0) {
    // Saved only now: an engine that cannot start must not be taken again without asking.
    profile.setString("Settings", "RenderEngine", path_);
    return ErrorStatus();
  }
  ErrorStatus status(result);
  std::string text = "Render Creation failed\n";
  if (const std::string* engineText = engine_->GetErrorText()) text += *engineText;
  if (!status.text.empty()) text += "\n" + status.text;
  status.text = text;
  engine_->Destroy();
  engine_ = nullptr;
  engine2_ = nullptr;
  return status;
}

void RenderEngineBinding::release() {
  if (engine_) engine_->Destroy();
  engine_ = nullptr;
  engine2_ = nullptr;
  if (module_) lv::freeLibrary(module_);
  module_ = nullptr;
}
