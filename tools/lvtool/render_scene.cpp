#include "render_scene.h"

#include "render_engine.h"
#include "viewer/scene.h"
#include "viewer/strip.h"

namespace lvtool {

namespace {
constexpr const char* kPortName = "3D";
int alwaysTrue() { return 1; }
}  // namespace

ScenePort::ScenePort(BoundEngine& bound, int width, int height) : bound_(bound), host_({0, 0, width, height}) {
  SetStripCallbacks(bound.engine->GetDrawStripCallback(), &alwaysTrue, bound.engine->GetBoxInViewCallback());
}

ScenePort::~ScenePort() {
  port.Fini();
  SetStripCallbacks(nullptr, nullptr, nullptr);
}

ErrorStatus ScenePort::init(CDskTbl& table) {
  scene = new IScene(bound_.bus);
  if (!scene->registered()) {
    delete scene;
    scene = nullptr;
  }
  port.SetScene(scene);
  if (!port.Create(0, kPortName, &host_)) {
    ErrorStatus status;
    status.code = RenderError::NotInitialized;
    status.text = "the port cannot be created";
    return status;
  }
  port.SetRender(bound_.engine, nullptr);
  return port.Init(&table);
}

lv::HeadlessWindow& ScenePort::shownWindow() {
  return bound_.engine->IsFullscreen() ? *bound_.mainWindow : *bound_.viewWindow;
}

// A frame the blit drops (a busy or lost surface) is drawn again, as the view's next
// frame would be.
std::string ScenePort::drawFrame() {
  IRender& engine = *bound_.engine;
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (int32_t r = engine.Restore()) return bound_.failure("Restore failed", r);
    if (ErrorStatus status = RenderChildPorts(host_); status.code) return status.text;
    const int shown = shownWindow().presentCount();
    if (int32_t r = engine.Blit()) return bound_.failure("Blit failed", r);
    if (shownWindow().presentCount() > shown) return "";
  }
  return "no frame reached the view window";
}

}  // namespace lvtool
