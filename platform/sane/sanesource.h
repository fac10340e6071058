#pragma once
// One open SANE device acting as a TWAIN source: the calls the manager passes on to
// an open source (user interface, capabilities, events, image information, native
// transfers, pending transfers) and the session its scan dialog works on.
// States as the standard numbers them: 4 open, 5 enabled, 6 an image is ready,
// 7 an image was transferred.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sane/pagereader.h"
#include "platform/sane/saneapi.h"
#include "platform/sane/saneoptions.h"
#include "platform/sane/sourceui.h"
#include "platform/sane/twaintypes.h"

namespace lv::sane {

// The window message a source posts to its parent window: wParam holds the TWAIN
// message (MSG_XFERREADY, MSG_CLOSEDSREQ), lParam the source's identity Id. It lies
// in the range of messages that applications register for themselves.
constexpr uint32_t WM_SANE_SOURCE_EVENT = 0xC5A1;

// The source name of a document feeder, as SANE's backends spell it.
constexpr const char* kFeederSource = "Automatic Document Feeder";

class SaneSource : public ScanSession {
 public:
  SaneSource(const SaneApi& api, SANE_Handle device, const TW_IDENTITY& identity);
  ~SaneSource() override;
  SaneSource(const SaneSource&) = delete;
  SaneSource& operator=(const SaneSource&) = delete;

  // One call addressed to this source; condition receives the condition code of a
  // failure.
  TW_UINT16 call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data, TW_UINT16& condition);
  const TW_IDENTITY& identity() const { return identity_; }
  int state() const { return state_; }

  // ScanSession
  std::vector<std::string> modes() const override;
  std::string mode() const override;
  bool setMode(const std::string& mode) override;
  std::vector<int> resolutions() const override;
  int resolution() const override;
  bool setResolution(int dpi) override;
  std::vector<std::string> sources() const override;
  std::string source() const override;
  bool setSource(const std::string& source) override;
  bool setOption(const std::string& name, const std::string& value) override;
  bool scan(std::string* reason) override;
  void requestClose() override;

 private:
  TW_UINT16 enable(TW_USERINTERFACE* ui, TW_UINT16& condition);
  TW_UINT16 disable(TW_UINT16& condition);
  TW_UINT16 getCapability(TW_CAPABILITY* capability, TW_UINT16& condition);
  TW_UINT16 setCapability(TW_CAPABILITY* capability, TW_UINT16& condition);
  TW_UINT16 processEvent(TW_EVENT* event, TW_UINT16& condition);
  TW_UINT16 imageInfo(TW_IMAGEINFO* info, TW_UINT16& condition);
  TW_UINT16 nativeTransfer(TW_HANDLE* bitmap, TW_UINT16& condition);
  TW_UINT16 endTransfer(TW_PENDINGXFERS* pending, TW_UINT16& condition);
  TW_UINT16 resetTransfers(TW_PENDINGXFERS* pending, TW_UINT16& condition);

  bool feeding() const;
  void readNextPage();
  void endBatch();
  void postEvent(TW_UINT16 twainMessage);

  const SaneApi& api_;
  SANE_Handle device_;
  SaneOptions options_;
  TW_IDENTITY identity_;
  int state_ = 4;
  uint32_t parent_ = 0;
  int transferCount_ = -1;  // as the application set it; -1 = as many as there are
  int pagesDone_ = 0;       // pages ended in the current batch
  bool feederBatch_ = false;
  ScannedPage page_;
  double pageResolution_ = 0;
};

}  // namespace lv::sane
