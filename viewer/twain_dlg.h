#pragma once
// The scanner layer's two dialogs on the toolkit: the device list ("Select Source":
// vendor, model and name of each SANE device, one a line; OK and Cancel) and the scan dialog
// ("Scan": mode, resolution, source, Scan and Close), modeless over the main frame,
// with a progress dialog and Cancel while a page is read. Messages the source posts
// reach the application later, through the deliver function (the main frame's
// message filter).
#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/sane/sourceui.h"

class wxChoice;
class wxListBox;
class wxProgressDialog;
class wxStaticText;

class TwainScanDialog;

class TwainDialogs final : public lv::sane::SourceUserInterface {
 public:
  using Deliver = std::function<void(const lv::MSG&)>;
  explicit TwainDialogs(Deliver deliver);
  ~TwainDialogs() override;
  TwainDialogs(const TwainDialogs&) = delete;
  TwainDialogs& operator=(const TwainDialogs&) = delete;

  int chooseDevice(const std::vector<lv::sane::DeviceEntry>& devices, int preselected) override;
  bool openScanDialog(lv::sane::ScanSession& session, uint32_t parentWindow) override;
  void closeScanDialog() override;
  bool progress(int64_t done, int64_t total) override;
  void endProgress() override;
  void post(const lv::MSG& message) override;

  TwainScanDialog* scanDialog() const { return scan_; }

 private:
  Deliver deliver_;
  wxWindow* parent_ = nullptr;
  TwainScanDialog* scan_ = nullptr;
  wxProgressDialog* progress_ = nullptr;
  std::shared_ptr<bool> alive_;  // posted messages are dropped once the dialogs are gone
};

// The device list: the index chosen, or -1 for Cancel.
class TwainDeviceDialog final : public wxDialog {
 public:
  TwainDeviceDialog(wxWindow* parent, const std::vector<lv::sane::DeviceEntry>& devices, int preselected);
  int chosen() const;
  wxListBox* list() const { return list_; }
  // One line of the list: "vendor model (name)".
  static std::string lineOf(const lv::sane::DeviceEntry& device);

 private:
  wxListBox* list_;
};

class TwainScanDialog final : public wxDialog {
 public:
  TwainScanDialog(wxWindow* parent, lv::sane::ScanSession& session);

  lv::sane::ScanSession& session() const { return session_; }
  wxChoice* modeChoice() const { return mode_; }
  wxChoice* resolutionChoice() const { return resolution_; }
  wxChoice* sourceChoice() const { return source_; }
  // The line under the controls: why the last scan found nothing, or empty.
  std::string statusText() const;

  enum { ID_SCAN = 1101, ID_CLOSE = 1102 };

 private:
  void onMode(wxCommandEvent& event);
  void onResolution(wxCommandEvent& event);
  void onSource(wxCommandEvent& event);
  void onScan(wxCommandEvent& event);
  void onClose(wxCommandEvent& event);
  void onCloseWindow(wxCloseEvent& event);
  void fill(wxChoice* choice, const std::vector<std::string>& items, const std::string& current);

  lv::sane::ScanSession& session_;
  wxChoice* mode_;
  wxChoice* resolution_;
  wxChoice* source_;
  wxStaticText* status_;
};
