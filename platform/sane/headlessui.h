#pragma once
// The two dialogs without a display: the device list picks a device by name, the scan
// dialog applies the settings given and presses Scan or Close when told to; posted
// messages wait in a queue for the caller to hand to its message filter. For tests
// and for running the scanner layer without a toolkit.
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/sane/sourceui.h"

namespace lv::sane {

class HeadlessSourceUI : public SourceUserInterface {
 public:
  // The device the list answers with (its index; -1, Cancel, when it is not listed).
  std::string deviceToPick = "test:0";
  // Settings the scan dialog makes when it opens: mode, resolution (0 keeps the
  // device's), source, then other options in order.
  std::string mode;
  int resolution = 0;
  std::string source;
  std::vector<std::pair<std::string, std::string>> options;
  // Pages (1-based within one press of Scan) whose reading the user cancels.
  std::set<int> cancelPages;
  // A scan dialog that cannot open (the source then cannot be enabled).
  bool refuseScanDialog = false;

  int chooseDevice(const std::vector<DeviceEntry>& devices, int preselected) override;
  bool openScanDialog(ScanSession& session, uint32_t parentWindow) override;
  void closeScanDialog() override;
  bool progress(int64_t done, int64_t total) override;
  void endProgress() override;
  void post(const MSG& message) override;

  // The dialog's buttons; false when no scan dialog is open (or the scan found nothing).
  bool pressScan(std::string* reason = nullptr);
  bool pressClose();

  bool scanDialogOpen() const { return session_ != nullptr; }
  uint32_t scanDialogParent() const { return parent_; }
  std::vector<DeviceEntry> listedDevices;  // what the device list showed last
  int listedPreselection = -1;
  bool settingsApplied = false;  // every setting above was accepted by the device
  std::deque<MSG> posted;
  int pagesRead = 0;  // pages whose reading ended since Scan was pressed

 private:
  ScanSession* session_ = nullptr;
  uint32_t parent_ = 0;
  bool pageCancelled_ = false;
};

}  // namespace lv::sane
