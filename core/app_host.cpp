#include "core/app_host.h"

#include "bus.h"
#include "core/app.h"

namespace {

class AppHostServices : public lv::HostServices {
 public:
  explicit AppHostServices(CVistrelApp& app) : app_(app) {}

  // Batch mode shows its status on standard output; no window needs keeping readable,
  // so ":MAIN.EXIT" does not wait.
  bool hasWindow() override { return false; }

  // Called while ":MAIN.EXIT" is delivered, after its wait time was read: a second int,
  // when the sender adds one, is the exit status of the job (non-zero: it failed).
  void postExit() override {
    QXRManager* bus = app_.bus();
    int exitStatus = bus && bus->currentPath ? bus->readInt() : 0;
    app_.exitApplication(exitStatus);
  }

  void attachTable(uint32_t tableHandle) override { app_.attachDocument(tableHandle); }
  void showStatus(const char* text) override { app_.showStatus(text ? text : ""); }

 private:
  CVistrelApp& app_;
};

}  // namespace

std::unique_ptr<lv::HostServices> makeHostServices(CVistrelApp& app) {
  return std::make_unique<AppHostServices>(app);
}
