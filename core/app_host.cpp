#include "core/app_host.h"

#include "bus.h"
#include "core/app.h"

namespace {

class AppHostServices : public lv::HostServices {
 public:
  explicit AppHostServices(CVistrelApp& app) : app_(app) {}

  // The main frame, while it exists, keeps the status readable during ":MAIN.EXIT"'s
  // wait; batch mode shows its status on standard output and has none, so it never waits.
  bool hasWindow() override { return app_.hasMainWindow(); }

  // Called while ":MAIN.EXIT" is delivered, after its wait time was read: a second int,
  // when the sender adds one, is the exit status of the job (non-zero: it failed).
  void postExit() override {
    QXRManager* bus = app_.bus();
    int exitStatus = bus && bus->currentPath ? bus->readInt() : 0;
    // With a main frame the exit goes through it, so that it saves its settings and
    // releases the engine and the bus in order.
    if (exitStatus == 0 && app_.viewer() && app_.hasMainWindow() && app_.viewer()->postExit()) return;
    app_.exitApplication(exitStatus);
  }

  void attachTable(uint32_t tableHandle) override { app_.attachDocument(tableHandle); }
  void refillSceneTree() override {
    if (app_.viewer()) app_.viewer()->refillSceneTree();
  }
  void refreshCameraSelector() override {
    if (app_.viewer()) app_.viewer()->refreshCameraSelector();
  }
  void updateTreeItem(int node) override {
    if (app_.viewer()) app_.viewer()->updateTreeItem(node);
  }
  void showStatus(const char* text) override { app_.showStatus(text ? text : ""); }
  void redrawView() override {
    if (app_.hasView()) app_.viewer()->redraw();
  }
  // ":SYS.REDRAW": a frame now, when one can be drawn.
  void drawFrameNow() override {
    if (!app_.hasView() || !app_.viewer()->canRender()) return;
    app_.viewer()->redraw();
    app_.viewer()->drawFrame();
  }

 private:
  CVistrelApp& app_;
};

}  // namespace

std::unique_ptr<lv::HostServices> makeHostServices(CVistrelApp& app) {
  return std::make_unique<AppHostServices>(app);
}
