#pragma once
// The seam between the scanner layer and its two dialogs: the device list (the
// manager's source selection) and the scan dialog (the source's own user interface:
// mode, resolution, source, Scan with progress and Cancel, Close). The toolkit's
// dialogs and a headless stand-in for tests both implement it; the layer itself
// never touches a toolkit.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/msg.h"

namespace lv::sane {

struct DeviceEntry {
  std::string vendor;
  std::string model;
  std::string name;  // SANE's device name, "test:0"
};

// What the scan dialog works on: the open device.
class ScanSession {
 public:
  virtual ~ScanSession() = default;
  virtual std::vector<std::string> modes() const = 0;
  virtual std::string mode() const = 0;
  virtual bool setMode(const std::string& mode) = 0;
  // The resolutions offered (a list, or from a range a few steps of it), in dpi.
  virtual std::vector<int> resolutions() const = 0;
  virtual int resolution() const = 0;
  virtual bool setResolution(int dpi) = 0;
  // "Flatbed", "Automatic Document Feeder", ... (empty: the device has one source).
  virtual std::vector<std::string> sources() const = 0;
  virtual std::string source() const = 0;
  virtual bool setSource(const std::string& source) = 0;
  // Any other option of the device by its SANE name, from text.
  virtual bool setOption(const std::string& name, const std::string& value) = 0;
  // The Scan button: reads the first page and tells the application that an image is
  // ready. False with a reason (no documents in the feeder, a failed start) when
  // nothing is there to be transferred.
  virtual bool scan(std::string* reason) = 0;
  // The Close button: asks the application to close the source.
  virtual void requestClose() = 0;
};

class SourceUserInterface {
 public:
  virtual ~SourceUserInterface() = default;
  // The device list: the index chosen, or -1 for Cancel.
  virtual int chooseDevice(const std::vector<DeviceEntry>& devices, int preselected) = 0;
  // Shows the scan dialog, modeless, over the parent window (a window handle).
  virtual bool openScanDialog(ScanSession& session, uint32_t parentWindow) = 0;
  virtual void closeScanDialog() = 0;
  // While a page is read: bytes so far and the expected total (-1 unknown). False
  // when the user pressed Cancel.
  virtual bool progress(int64_t done, int64_t total) = 0;
  virtual void endProgress() {}
  // Puts a message into the parent window's queue, to reach the application's
  // message filter later (never at once).
  virtual void post(const MSG& message) = 0;
};

// The interface the layer uses; null (the default) makes selection and enabling fail.
void setSourceUserInterface(SourceUserInterface* ui);
SourceUserInterface* sourceUserInterface();

}  // namespace lv::sane
