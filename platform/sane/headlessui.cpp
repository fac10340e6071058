#include "platform/sane/headlessui.h"

namespace lv::sane {

int HeadlessSourceUI::chooseDevice(const std::vector<DeviceEntry>& devices, int preselected) {
  listedDevices = devices;
  listedPreselection = preselected;
  for (size_t i = 0; i < devices.size(); ++i)
    if (devices[i].name == deviceToPick) return static_cast<int>(i);
  return -1;
}

bool HeadlessSourceUI::openScanDialog(ScanSession& session, uint32_t parentWindow) {
  if (refuseScanDialog) return false;
  session_ = &session;
  parent_ = parentWindow;
  bool ok = true;
  if (!mode.empty()) ok = session.setMode(mode) && ok;
  if (resolution > 0) ok = session.setResolution(resolution) && ok;
  if (!source.empty()) ok = session.setSource(source) && ok;
  for (const auto& [name, value] : options) ok = session.setOption(name, value) && ok;
  settingsApplied = ok;
  return true;
}

void HeadlessSourceUI::closeScanDialog() {
  session_ = nullptr;
  parent_ = 0;
}

bool HeadlessSourceUI::progress(int64_t, int64_t) {
  if (cancelPages.count(pagesRead + 1)) pageCancelled_ = true;
  return !pageCancelled_;
}

void HeadlessSourceUI::endProgress() {
  ++pagesRead;
  pageCancelled_ = false;
}

void HeadlessSourceUI::post(const MSG& message) { posted.push_back(message); }

bool HeadlessSourceUI::pressScan(std::string* reason) {
  if (!session_) return false;
  pagesRead = 0;
  return session_->scan(reason);
}

bool HeadlessSourceUI::pressClose() {
  if (!session_) return false;
  session_->requestClose();
  return true;
}

}  // namespace lv::sane
