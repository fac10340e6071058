/*
 * Drives one SANE device through the TWAIN session states. The application's calls enter through
 * call(), the dialog's through the ScanSession methods, and both meet in state_ and page_. scan()
 * reads a page ahead into page_ and posts a ready notice, which processEvent() turns into a TWAIN
 * message. imageInfo() and nativeTransfer() serve the buffered page, then endTransfer() reads the
 * next one or returns to state 5.
 */
#include "platform/sane/sanesource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sane/globalmemory.h"
#include "platform/sane/pagedib.h"

namespace lv::sane {
namespace {

// The steps a resolution range is offered in by the scan dialog.
// SANE's well-known option names.
constexpr const char* kModeOption = "mode";
constexpr const char* kSourceOption = "source";
constexpr const char* kResolutionOption = "resolution";

// Kept ascending, because resolutions() sorts its result only when it adds the current value.
constexpr int kCommonResolutions[] = {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400};

TW_UINT16 failWith(TW_UINT16& condition, TW_UINT16 code) {
  condition = code;
  return TWRC_FAILURE;
}

}  // namespace

// Takes over an already opened device, which the destructor closes, so state_ starts at 4. The api
// is held by reference and must outlive the source.
SaneSource::SaneSource(const SaneApi& api, SANE_Handle device, const TW_IDENTITY& identity)
    : api_(api), device_(device), options_(api, device), identity_(identity) {}

SaneSource::~SaneSource() {
  // Undone from the innermost state outwards: the batch is cancelled and the dialog, which works
  // on this object, closed before the device handle goes.
  if (state_ >= 6) api_.cancel(device_);
  if (state_ >= 5 && sourceUserInterface()) sourceUserInterface()->closeScanDialog();
  api_.close(device_);
}

TW_UINT16 SaneSource::call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data, TW_UINT16& condition) {
  // Refused for every message, so the handlers can dereference data without a check of their own.
  if (!data) return failWith(condition, TWCC_BADVALUE);
  if (group == DG_CONTROL) {
    if (dat == DAT_USERINTERFACE && message == MSG_ENABLEDS) return enable(static_cast<TW_USERINTERFACE*>(data), condition);
    if (dat == DAT_USERINTERFACE && message == MSG_DISABLEDS) return disable(condition);
    if (dat == DAT_CAPABILITY && message == MSG_GET) return getCapability(static_cast<TW_CAPABILITY*>(data), condition);
    if (dat == DAT_CAPABILITY && message == MSG_SET) return setCapability(static_cast<TW_CAPABILITY*>(data), condition);
    if (dat == DAT_EVENT && message == MSG_PROCESSEVENT) return processEvent(static_cast<TW_EVENT*>(data), condition);
    if (dat == DAT_PENDINGXFERS && message == MSG_ENDXFER)
      return endTransfer(static_cast<TW_PENDINGXFERS*>(data), condition);
    if (dat == DAT_PENDINGXFERS && message == MSG_RESET)
      return resetTransfers(static_cast<TW_PENDINGXFERS*>(data), condition);
  } else if (group == DG_IMAGE) {
    if (dat == DAT_IMAGEINFO && message == MSG_GET) return imageInfo(static_cast<TW_IMAGEINFO*>(data), condition);
    if (dat == DAT_IMAGENATIVEXFER && message == MSG_GET)
      return nativeTransfer(static_cast<TW_HANDLE*>(data), condition);
  }
  return failWith(condition, TWCC_BADPROTOCOL);
}

TW_UINT16 SaneSource::enable(TW_USERINTERFACE* ui, TW_UINT16& condition) {
  if (state_ != 4) return failWith(condition, TWCC_SEQERROR);
  SourceUserInterface* dialogs = sourceUserInterface();
  // A missing or refused dialog leaves state 4, so enabling can be tried again. Until the dialog
  // is open, scan() is refused as not enabled.
  if (!dialogs || !dialogs->openScanDialog(*this, ui->hParent)) return failWith(condition, TWCC_OPERATIONERROR);
  ui->ModalUI = 0;  // the scan dialog is modeless
  parent_ = ui->hParent;
  state_ = 5;
  return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::disable(TW_UINT16& condition) {
  if (state_ != 5) return failWith(condition, TWCC_SEQERROR);
  if (SourceUserInterface* dialogs = sourceUserInterface()) dialogs->closeScanDialog();
  state_ = 4;
  return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::getCapability(TW_CAPABILITY* capability, TW_UINT16& condition) {
  if (capability->Cap != CAP_XFERCOUNT) return failWith(condition, TWCC_BADCAP);
  uint32_t block = globalAlloc(sizeof(TW_ONEVALUE));
  auto* one = static_cast<TW_ONEVALUE*>(globalLock(block));
  if (!one) return failWith(condition, TWCC_LOWMEMORY);
  one->ItemType = TWTY_INT16;
  // Narrowing through 16 bits keeps the upper half of Item zero: -1 is stored as 0x0000FFFF, not
  // 0xFFFFFFFF.
  one->Item = static_cast<TW_UINT16>(static_cast<TW_INT16>(transferCount_));
  globalUnlock(block);
  capability->ConType = TWON_ONEVALUE;
  // The block is unlocked but not freed, since the application takes it over with the container.
  capability->hContainer = block;
  return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::setCapability(TW_CAPABILITY* capability, TW_UINT16& condition) {
  // Capabilities are negotiated before the source is enabled.
  if (state_ != 4) return failWith(condition, TWCC_SEQERROR);
  if (capability->Cap != CAP_XFERCOUNT) return failWith(condition, TWCC_BADCAP);
  // The size test comes before the copy, so a block too small for a TW_ONEVALUE, or a stale handle
  // with size 0, does not reach memcpy.
  if (capability->ConType != TWON_ONEVALUE || globalSize(capability->hContainer) < sizeof(TW_ONEVALUE))
    return failWith(condition, TWCC_BADVALUE);
  TW_ONEVALUE one;
  std::memcpy(&one, globalLock(capability->hContainer), sizeof one);
  globalUnlock(capability->hContainer);
  int count;
  // 0xFFFF means -1 in both types, but 0xFFFE is -2 as TWTY_INT16, which is refused below, and
  // 65534 pages as TWTY_UINT16.
  if (one.ItemType == TWTY_INT16)
    count = static_cast<TW_INT16>(one.Item & 0xFFFF);
  else if (one.ItemType == TWTY_UINT16)
    count = (one.Item & 0xFFFF) == 0xFFFF ? -1 : static_cast<int>(one.Item & 0xFFFF);
  else
    return failWith(condition, TWCC_BADVALUE);
  if (count == 0 || count < -1) return failWith(condition, TWCC_BADVALUE);
  transferCount_ = count;
  return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::processEvent(TW_EVENT* event, TW_UINT16& condition) {
  if (state_ < 5) return failWith(condition, TWCC_SEQERROR);
  event->TWMessage = MSG_NULL;
  const auto* message = static_cast<const MSG*>(event->pEvent);
  if (!message || message->message != WM_SANE_SOURCE_EVENT ||
      message->lParam != static_cast<intptr_t>(identity_.Id))
    return TWRC_NOTDSEVENT;
  // An image-ready notice left over from a batch that was reset names nothing.
  TW_UINT16 twainMessage = static_cast<TW_UINT16>(message->wParam);
  // Still claimed as the source's own, but with MSG_NULL, so the application does not start a
  // transfer that has no page.
  if (twainMessage == MSG_XFERREADY && state_ != 6) return TWRC_DSEVENT;
  event->TWMessage = twainMessage;
  return TWRC_DSEVENT;
}

TW_UINT16 SaneSource::imageInfo(TW_IMAGEINFO* info, TW_UINT16& condition) {
  if (state_ != 6) return failWith(condition, TWCC_SEQERROR);
  if (!page_.hasParameters || pageBitCount(page_) == 0) return failWith(condition, TWCC_OPERATIONERROR);
  *info = pageImageInfo(page_, pageResolution_);
  return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::nativeTransfer(TW_HANDLE* bitmap, TW_UINT16& condition) {
  if (state_ != 6) return failWith(condition, TWCC_SEQERROR);
  // A cancelled page moves to state 7 like a finished one, and MSG_ENDXFER or MSG_RESET follows.
  // The failures below stay in state 6, where both are accepted too.
  if (page_.status == SANE_STATUS_CANCELLED) {
    state_ = 7;
    return TWRC_CANCEL;
  }
  if (page_.status != SANE_STATUS_GOOD) return failWith(condition, TWCC_OPERATIONERROR);
  uint32_t block = makePageDib(page_, pageResolution_);
  if (!block) return failWith(condition, TWCC_LOWMEMORY);
  // The application gets the bitmap block, so the raw pixels need not be held until MSG_ENDXFER.
  page_ = ScannedPage{};
  *bitmap = block;
  state_ = 7;
  return TWRC_XFERDONE;
}

TW_UINT16 SaneSource::endTransfer(TW_PENDINGXFERS* pending, TW_UINT16& condition) {
  if (state_ != 6 && state_ != 7) return failWith(condition, TWCC_SEQERROR);
  // Counted before the rest is worked out: with transferCount_ 3, ending the first page leaves 2.
  // With -1 a flatbed batch ends after one page; a feeder ignores the count.
  ++pagesDone_;
  page_ = ScannedPage{};
  // A feeder goes on until it has no documents; a flatbed gives the pages asked for.
  int remaining = feederBatch_ ? 1 : (transferCount_ > 0 ? transferCount_ - pagesDone_ : 0);
  if (remaining > 0) {
    readNextPage();
    // Other failures, and a cancelled page, keep the batch in state 6, where the next transfer
    // reports them.
    if (page_.status == SANE_STATUS_NO_DOCS) remaining = 0;
  }
  if (remaining <= 0) {
    endBatch();
    pending->Count = 0;
  } else {
    state_ = 6;
    // 0xFFFF tells the application that more pages may follow, in unknown number.
    pending->Count = feederBatch_ ? 0xFFFF : static_cast<TW_UINT16>(remaining);
  }
  return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::resetTransfers(TW_PENDINGXFERS* pending, TW_UINT16& condition) {
  if (state_ != 6 && state_ != 7) return failWith(condition, TWCC_SEQERROR);
  endBatch();
  pending->Count = 0;
  return TWRC_SUCCESS;
}

void SaneSource::endBatch() {
  // SANE wants a cancel after the last page as well as after a break-off. State 5 leaves the
  // dialog open for another batch.
  api_.cancel(device_);
  page_ = ScannedPage{};
  state_ = 5;
}

bool SaneSource::feeding() const {
  std::string current = source();
  return current == kFeederSource || current.find("ADF") != std::string::npos;
}

void SaneSource::readNextPage() {
  SourceUserInterface* dialogs = sourceUserInterface();
  // Read with the page, so its image information and bitmap agree even if the option changes
  // later.
  pageResolution_ = resolution();
  page_ = readPage(api_, device_, [dialogs](int64_t done, int64_t total) {
    return !dialogs || dialogs->progress(done, total);
  });
  if (dialogs) dialogs->endProgress();
}

void SaneSource::postEvent(TW_UINT16 twainMessage) {
  SourceUserInterface* dialogs = sourceUserInterface();
  if (!dialogs) return;
  MSG message{};
  message.hwnd = parent_;
  message.message = WM_SANE_SOURCE_EVENT;
  message.wParam = twainMessage;
  message.lParam = static_cast<intptr_t>(identity_.Id);
  dialogs->post(message);
}

bool SaneSource::scan(std::string* reason) {
  if (state_ != 5) {
    if (reason) *reason = state_ < 5 ? "The source is not enabled." : "A scan is still being transferred.";
    return false;
  }
  pagesDone_ = 0;
  // Fixed for the whole batch, so endTransfer() keeps one way of counting even if the source
  // option changes.
  feederBatch_ = feeding();
  readNextPage();
  if (page_.status == SANE_STATUS_NO_DOCS) {
    // Taken before endBatch(), which replaces page_ and with it the status.
    if (reason) *reason = api_.strstatus(page_.status);
    endBatch();
    return false;
  }
  // Also a page that failed is announced: the application learns of the failure from
  // its transfer and resets the batch.
  state_ = 6;
  // Posted once state_ is 6, since processEvent() drops a ready notice in other states.
  postEvent(MSG_XFERREADY);
  return true;
}

void SaneSource::requestClose() { postEvent(MSG_CLOSEDSREQ); }

std::vector<std::string> SaneSource::modes() const { return options_.choices(kModeOption); }
std::string SaneSource::mode() const { return options_.text(kModeOption); }
bool SaneSource::setMode(const std::string& mode) { return options_.set(kModeOption, mode); }
std::vector<std::string> SaneSource::sources() const { return options_.choices(kSourceOption); }
std::string SaneSource::source() const { return options_.text(kSourceOption); }
bool SaneSource::setSource(const std::string& source) { return options_.set(kSourceOption, source); }
int SaneSource::resolution() const { return static_cast<int>(std::lround(options_.number(kResolutionOption))); }
bool SaneSource::setResolution(int dpi) { return options_.setNumber(kResolutionOption, dpi); }

bool SaneSource::setOption(const std::string& name, const std::string& value) {
  if (state_ != 5 && state_ != 4) return false;
  return options_.set(name, value);
}

// A range of 75 to 600 gives 75, 100, 150, 200, 300, 400 and 600. A current value of 240 is then
// sorted in between 200 and 300, so the dialog can show the setting in force.
std::vector<int> SaneSource::resolutions() const {
  bool isRange = false;
  std::vector<double> values = options_.numbers(kResolutionOption, &isRange);
  std::vector<int> out;
  if (isRange && values.size() == 3) {
    for (int dpi : kCommonResolutions)
      if (dpi >= values[0] && dpi <= values[1]) out.push_back(dpi);
  } else {
    for (double v : values) out.push_back(static_cast<int>(std::lround(v)));
  }
  int current = resolution();
  if (current > 0 && std::find(out.begin(), out.end(), current) == out.end()) {
    out.push_back(current);
    std::sort(out.begin(), out.end());
  }
  return out;
}

}  // namespace lv::sane
