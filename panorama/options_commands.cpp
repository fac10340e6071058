// OnOptions and closeOptions: the module's one "Options" sheet, shown by the UI library.
#include <memory>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/options_host.h"
#include "panorama/options_sheet.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/ui_lookup.h"
#include "platform/profile.h"

namespace {

class ModuleOptionsHost final : public OptionsSheetHost {
 public:
  explicit ModuleOptionsHost(CQXRmain& main) : main_(main) {}
  PanoSettings& settings() override { return panoSettings(); }
  int32_t startPage() override { return ::startPage(lv::appProfile()); }
  void generalPageToggled() override { pano().rerender = 1; }
  void preview(int32_t activePage) override {
    if (activePage == kGeneralPage) pano().rerender = 1;
    saveSettings();
    OnPreview(main_);
  }
  void ok(int32_t activePage) override {
    saveSettings();
    rememberActivePage(lv::appProfile(), activePage);
    closeOptionsSheet(main_);
  }
  void cancel() override { closeOptionsSheet(main_); }

 private:
  CQXRmain& main_;
};

// The host of the open sheet; it outlives the sheet's last call.
std::unique_ptr<OptionsSheetHost>& sheetHost() {
  static std::unique_ptr<OptionsSheetHost> host;
  return host;
}

}  // namespace

std::unique_ptr<OptionsSheetHost> makeOptionsSheetHost(CQXRmain& main) {
  return std::make_unique<ModuleOptionsHost>(main);
}

int OnOptions(CQXRmain& main) {
  loadSettings();
  closeOptionsSheet(main);
  auto open = reinterpret_cast<PanoUiOpenOptionsFunction>(panoUiFunction("lvPanoUiOpenOptions"));
  if (!open) {
    traceLog("OnOptions: no options sheet without a window\n");
    return static_cast<int>(BUS_NOTHING);
  }
  sheetHost() = makeOptionsSheetHost(main);
  main.optionsSheet = open(static_cast<uint32_t>(main.windowHandle), sheetHost().get());
  return main.optionsSheet ? 0 : static_cast<int>(BUS_NOTHING);
}

void closeOptionsSheet(CQXRmain& main, bool now) {
  pano().rerender = 1;
  if (!main.optionsSheet) return;
  auto close = reinterpret_cast<PanoUiCloseOptionsFunction>(panoUiFunction("lvPanoUiCloseOptions"));
  // From the sheet's own buttons the window goes when the toolkit is idle; when the
  // module closes it goes at once, so nothing of the module runs after.
  if (close) close(main.optionsSheet, now ? 0 : 1);
  main.optionsSheet = nullptr;
}
