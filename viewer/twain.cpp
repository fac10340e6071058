/*
 * Acquires images from a TWAIN source and announces them on the bus. LoadManager loads and opens
 * the source manager, StartAcquire opens and enables a source, and FilterEvent must then see the
 * window messages, since the source reports a ready image through them. TransferImages fetches the
 * images, CopyImage writes them as numbered bitmap files, and OnTransfersDone sends one name for
 * the whole set. managerOpen_, sourceOpen_ and sourceEnabled_ record how far the session got, and
 * closing undoes these steps in reverse order.
 */
#include "viewer/twain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bus.h"
#include "core/trace.h"
#include "platform/handles.h"
#include "platform/notice.h"
#include "platform/paths.h"
#include "platform/sane/globalmemory.h"
#include "platform/tempdir.h"
#include "viewer/twain_bitmapfile.h"

namespace {

std::string imageName(const std::string& folder, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "$$$Twain%02d.bmp", number);
  return folder + name;
}

// The folder exists as a folder of this user's, not a link to somewhere else.
bool ownFolder(const std::string& folder) {
  // The result is ignored, as mkdir also fails when the folder already exists; the check below
  // decides.
  mkdir(folder.c_str(), 0700);
  struct stat st {};
  // lstat looks at the link itself, so a link to a folder fails S_ISDIR where stat would follow
  // it.
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

CTwain::CTwain(QXRManager* bus, TwainManagerLoader loader) : bus_(bus), loader_(loader) {}

CTwain::~CTwain() { UnloadManager(); }

void CTwain::FillIdentity() {
  appId_ = TW_IDENTITY{};
  appId_.Id = 0;
  appId_.Version.MajorNum = 3;
  appId_.Version.MinorNum = 5;
  appId_.Version.Language = TWLG_USA;
  appId_.Version.Country = TWCY_USA;
  lv::setTwainString(appId_.Version.Info, "3.5");
  appId_.ProtocolMajor = 1;
  appId_.ProtocolMinor = 8;
  appId_.SupportedGroups = DG_CONTROL_AND_IMAGE;
  lv::setTwainString(appId_.Manufacturer, "QXR");
  lv::setTwainString(appId_.ProductFamily, "Generic");
  lv::setTwainString(appId_.ProductName, "ImgIntake");
}

// Gives 1 for TWRC_SUCCESS alone. Codes such as TWRC_XFERDONE or TWRC_CHECKSTATUS give 0 without
// being errors, so callers expecting them must read returnCode_ before the next call.
int CTwain::CallManager(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat,
                        TW_UINT16 message, TW_MEMREF data) {
  if (!isLoaded()) {
    returnCode_ = TWRC_FAILURE;
    return 0;
  }
  returnCode_ = static_cast<TW_INT16>(entry_(origin, destination, group, dat, message, data));
  // Goes to entry_ directly, so that fetching the status leaves returnCode_ as the failed call set
  // it.
  if (returnCode_ != TWRC_SUCCESS) entry_(origin, destination, DG_CONTROL, DAT_STATUS, MSG_GET, &status_);
  return returnCode_ == TWRC_SUCCESS;
}

// The result tells that the library is loaded; whether the manager opened is kept in managerOpen_.
// When already loaded, it returns 1 and keeps the earlier parent window.
int CTwain::LoadManager(uint32_t parentWindow) {
  if (isLoaded()) return 1;
  appId_ = TW_IDENTITY{};
  if (!lvHandleResolve(parentWindow, LV_HANDLE_WINDOW)) return 0;
  parent_ = parentWindow;
  lv::sane::SourceManagerLibrary library = loader_.load();
  library_ = library.handle;
  entry_ = library.entry;
  // A library without the entry point is of no use and is given back at once.
  if (library_ && !entry_) {
    loader_.free(library_);
    library_ = nullptr;
  }
  if (!isLoaded()) {
    library_ = nullptr;
    entry_ = nullptr;
    return 0;
  }
  FillIdentity();
  TW_HANDLE parent = parent_;
  managerOpen_ = CallManager(&appId_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
  return 1;
}

void CTwain::UnloadManager() {
  if (!isLoaded()) return;
  // Closing calls through entry_, so it has to come before the library is freed.
  CloseManager();
  loader_.free(library_);
  library_ = nullptr;
  entry_ = nullptr;
}

void CTwain::CloseManager() {
  if (!managerOpen_) return;
  CloseSource();
  TW_HANDLE parent = parent_;
  CallManager(&appId_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
  managerOpen_ = 0;
}

int CTwain::CloseSource() {
  if (!sourceOpen_) return 0;
  DisableSource();
  int result = CallManager(&appId_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceId_);
  // Cleared whatever the manager answered, so a second close does nothing.
  sourceOpen_ = 0;
  return result;
}

int CTwain::DisableSource() {
  if (!sourceEnabled_) return 0;
  TW_USERINTERFACE ui{};
  ui.hParent = parent_;
  int result = CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  sourceEnabled_ = 0;
  return result;
}

int CTwain::DefaultSource() {
  sourceChosen_ = CallManager(&appId_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &sourceId_);
  return sourceChosen_;
}

int CTwain::ChooseSource() {
  sourceId_ = TW_IDENTITY{};
  if (!sourceChosen_) DefaultSource();
  if (!CallManager(&appId_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &sourceId_)) return 0;
  sourceChosen_ = 1;
  return 1;
}

// With null, sourceId_ is kept, and the default source is asked for if none was chosen yet.
int CTwain::OpenSource(const TW_IDENTITY* source) {
  if (source) sourceId_ = *source;
  if (managerReady()) {
    if (!sourceChosen_) DefaultSource();
    sourceOpen_ = CallManager(&appId_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceId_);
  }
  return sourceReady();
}

int CTwain::EnableSource(int showInterface) {
  if (!sourceOpen_ || sourceEnabled_) return 0;
  TW_USERINTERFACE ui{};
  ui.ShowUI = static_cast<TW_BOOL>(showInterface);
  ui.ModalUI = 0;
  ui.hParent = parent_;
  if (CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui)) {
    sourceEnabled_ = 1;
    // The source writes back in ModalUI whether its interface is modal.
    modal_ = ui.ModalUI;
    return 1;
  }
  sourceEnabled_ = 0;
  modal_ = 1;
  return 0;
}

// Both counters restart, so file numbers begin at 01 again. The transfer count is set between
// opening and enabling, because it needs an open source and TWAIN settles capabilities before the
// source is enabled.
int CTwain::StartAcquire(int images) {
  imageCount_ = 0;
  failedImages_ = 0;
  if (!sourceReady() && !OpenSource(nullptr)) return 0;
  if (!SetTransferCount(images)) return 0;
  return EnableSource(1);
}

int CTwain::SetTransferCount(int images) {
  if (SetOneValue(CAP_XFERCOUNT, static_cast<unsigned>(images), 1)) {
    transferCount_ = images;
    return 1;
  }
  // TWRC_CHECKSTATUS means the source took a different value. That value is read back and set: if
  // 10 was asked and the source holds 4, transferCount_ becomes 4.
  if (returnCode_ != TWRC_CHECKSTATUS) return 0;
  int current = 0;
  if (QueryOneValue(CAP_XFERCOUNT, &current) && SetOneValue(CAP_XFERCOUNT, static_cast<unsigned>(current), 0)) {
    transferCount_ = current;
    return 1;
  }
  return 0;
}

int CTwain::QueryCapability(TW_CAPABILITY* capability, TW_UINT16 id, TW_UINT16 containerType) {
  if (!sourceOpen_) return 0;
  capability->Cap = id;
  capability->ConType = containerType;
  // The source allocates the container in answer to MSG_GET; the caller must free it.
  capability->hContainer = 0;
  return CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, capability);
}

int CTwain::QueryOneValue(TW_UINT16 id, int* value) {
  TW_CAPABILITY capability{};
  if (!QueryCapability(&capability, id, TWON_DONTCARE16)) return 0;
  TW_HANDLE container = capability.hContainer;
  const void* bytes = lv::globalLock(container);
  bool ok = bytes && lv::globalSize(container) >= sizeof(TW_ONEVALUE);
  if (ok) {
    uint32_t item;
    // The item follows the 16-bit type at offset 2, which is not aligned for 32 bits, hence
    // memcpy.
    std::memcpy(&item, static_cast<const uint8_t*>(bytes) + 2, sizeof item);
    *value = static_cast<int>(item);
  }
  // Reached on success and failure alike, as the container belongs to this side in both cases.
  lv::globalUnlock(container);
  lv::globalFree(container);
  return ok;
}

int CTwain::SetOneValue(TW_UINT16 id, unsigned value, int isSigned) {
  if (!sourceOpen_) return 0;
  TW_HANDLE block = lv::globalAlloc(sizeof(TW_ONEVALUE));
  auto* one = static_cast<TW_ONEVALUE*>(lv::globalLock(block));
  if (!one) return 0;
  one->ItemType = isSigned ? TWTY_INT16 : TWTY_UINT16;
  // Keeps the low 16 bits: -1 becomes 0xFFFF, which TWTY_INT16 reads as -1 again.
  one->Item = value & 0xFFFF;
  lv::globalUnlock(block);
  TW_CAPABILITY capability{};
  capability.Cap = id;
  capability.ConType = TWON_ONEVALUE;
  capability.hContainer = block;
  int result = CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  // For MSG_SET the block stays with the caller, so it is freed whether or not the value was
  // accepted.
  lv::globalFree(block);
  return result;
}

void CTwain::FilterEvent(const lv::MSG* message) {
  if (!sourceEnabled_ || !message) return;
  lv::MSG copy = *message;
  TW_EVENT event{};
  event.pEvent = &copy;
  event.TWMessage = MSG_NULL;
  CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
  // The call's own result is no help, since an event taken by the source is not TWRC_SUCCESS
  // either; only returnCode_ tells them apart.
  if (returnCode_ == TWRC_NOTDSEVENT) return;
  if (event.TWMessage == MSG_XFERREADY) {
    TransferImages();
  } else if (event.TWMessage == MSG_CLOSEDSREQ) {
    if (MayClose()) CloseSource();
  }
}

void CTwain::TransferImages() {
  bool pending = true;
  while (pending && sourceEnabled_) {
    TW_IMAGEINFO_BUFFER info{};
    // Without its information the image cannot be taken; asking again would not help.
    if (!CallManager(&appId_, &sourceId_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info)) {
      ResetTransfers();
      return;
    }
    // A numbered set ends at 99: what was taken is announced, the rest dropped.
    if (imageCount_ >= kMaxImages) {
      traceLog("CTwain: stopped after %d images\n", imageCount_);
      lv::messageBox("Only " + std::to_string(kMaxImages) +
                         " images can be acquired at once; the remaining images were not transferred.",
                     lv::programName(), lv::MB_ICONWARNING);
      ResetTransfers();
      // ResetTransfers announces nothing, so the images already written are announced here.
      OnTransfersDone();
      return;
    }
    // 0 takes the image, 1 skips just this one, and other values drop everything still pending.
    switch (AcceptImage(&info.info)) {
      case 0: {
        TW_HANDLE bitmap = 0;
        CallManager(&appId_, &sourceId_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
        if (returnCode_ == TWRC_FAILURE) {
          ResetTransfers();
          return;
        }
        // A cancelled transfer is not copied but still goes through EndTransfer, which TWAIN
        // requires before the next image.
        if (returnCode_ == TWRC_XFERDONE) CopyImage(bitmap, &info.info);
        lv::globalFree(bitmap);
        pending = EndTransfer();
        break;
      }
      case 1:
        pending = EndTransfer();
        break;
      default:
        ResetTransfers();
        return;
    }
  }
}

// False when no image is left or the call failed; the set is announced only in the first case. A
// source that does not know how many remain reports 65535, which goes on.
bool CTwain::EndTransfer() {
  TW_PENDINGXFERS pending{};
  if (!CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending)) return false;
  if (pending.Count == 0) OnTransfersDone();
  return pending.Count != 0;
}

void CTwain::ResetTransfers() {
  TW_PENDINGXFERS pending{};
  CallManager(&appId_, &sourceId_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

int CTwain::AcceptImage(const TW_IMAGEINFO*) { return 0; }

int CTwain::MayClose() { return 1; }

std::string CTwain::TwainFolder() const {
  std::string folder = lv::privateTempFolder();
  if (folder.empty()) return "";
  return folder + lv::programName() + "/";
}

int CTwain::CopyImage(TW_HANDLE bitmap, const TW_IMAGEINFO*) {
  std::string folder = TwainFolder();
  // The number is used up only on success: if the second of three images fails, the third is
  // written as 02 and the set has no gap.
  std::string name = imageName(folder, imageCount_ + 1);
  traceLog("CTwain::CopyImage '%s'\n", name.c_str());
  bool written = false;
  if (!folder.empty() && ownFolder(folder)) {
    const void* block = lv::globalLock(bitmap);
    // The layout is measured from the block and its real size; the TW_IMAGEINFO argument is not
    // used.
    PackedBitmapLayout layout = measurePackedBitmap(block, lv::globalSize(bitmap));
    written = writePackedBitmapFile(name, block, layout);
    lv::globalUnlock(bitmap);
  }
  // Only a written file takes a number: the announced set names only files that exist.
  if (!written) {
    ++failedImages_;
    traceLog("CTwain::CopyImage '%s' could not be written\n", name.c_str());
    return 0;
  }
  ++imageCount_;
  return 1;
}

int CTwain::OnTransfersDone() {
  if (imageCount_ < 1) {
    // Failures are shown to the user only when no image was written at all.
    if (failedImages_ > 0)
      lv::messageBox("None of the " + std::to_string(failedImages_) + " acquired images could be written to " +
                         TwainFolder() + ".",
                     lv::programName(), lv::MB_ICONWARNING);
    return 0;
  }
  char title[48];
  // First number and count share one name: three images give "$$$Twain01#3.bmp", standing for
  // files 01 to 03.
  std::snprintf(title, sizeof title, "$$$Twain%02d#%d.bmp", 1, imageCount_);
  std::string setName = TwainFolder() + title;
  // A message string holds 255 bytes: a longer name would arrive cut, naming no file.
  if (setName.size() > 255) {
    traceLog("CTwain: the set name '%s' is too long for the bus\n", setName.c_str());
    lv::messageBox("The acquired images cannot be loaded: the name of the temporary folder " + TwainFolder() +
                       " is too long.",
                   lv::programName(), lv::MB_ICONWARNING);
    return 0;
  }
  if (bus_) {
    // The path goes first, as it addresses the string that follows.
    bus_->writePath(":MAIN.FILE.LOAD");
    bus_->writeString(setName.c_str());
  }
  return 1;
}
