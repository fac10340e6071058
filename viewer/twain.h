#pragma once
// Acquisition from scanners and cameras through the TWAIN source manager (here the
// SANE stand-in of platform/sane). CTwain loads the manager, lets the user choose a
// source, enables it with its own user interface, takes each image as a native
// bitmap, writes it to "$$$TwainNN.bmp" in the program's private temporary folder and,
// once no image is pending, announces the series on the bus with ":MAIN.FILE.LOAD"
// as one numbered image set.
// States: 1 nothing loaded, 2 library loaded, 3 manager open, 4 source open, 5 source
// enabled; the transfer loop runs in 6 and 7 and leaves the source enabled.
#include <cstdint>
#include <string>

#include "platform/msg.h"
#include "platform/sane/sourcemanager.h"
#include "platform/sane/twaintypes.h"

class QXRManager;

// How CTwain finds the manager: the SANE stand-in, or a fake in tests.
struct TwainManagerLoader {
  lv::sane::SourceManagerLibrary (*load)() = &lv::sane::loadSourceManager;
  void (*free)(void* handle) = &lv::sane::freeSourceManager;
};

class CTwain {
 public:
  // The most images one acquisition takes: a numbered set ends at 99.
  static constexpr int kMaxImages = 99;

  explicit CTwain(QXRManager* bus, TwainManagerLoader loader = {});
  virtual ~CTwain();
  CTwain(const CTwain&) = delete;
  CTwain& operator=(const CTwain&) = delete;

  virtual void FillIdentity();
  virtual int ChooseSource();
  virtual int OpenSource(const TW_IDENTITY* source = nullptr);
  // Asked before each image: 0 transfer it, 1 skip it, 2 stop and drop the rest.
  virtual int AcceptImage(const TW_IMAGEINFO* info);
  virtual int DisableSource();
  // Asked when the source asks to be closed.
  virtual int MayClose();
  virtual int CopyImage(TW_HANDLE bitmap, const TW_IMAGEINFO* info);
  virtual int OnTransfersDone();

  int CallManager(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message,
                  TW_MEMREF data);
  int LoadManager(uint32_t parentWindow);
  void UnloadManager();
  void CloseManager();
  int CloseSource();
  int DefaultSource();
  int EnableSource(int showInterface);
  int StartAcquire(int images);
  int SetTransferCount(int images);
  int QueryCapability(TW_CAPABILITY* capability, TW_UINT16 id, TW_UINT16 containerType);
  int QueryOneValue(TW_UINT16 id, int* value);
  int SetOneValue(TW_UINT16 id, unsigned value, int isSigned);
  void FilterEvent(const lv::MSG* message);
  std::string TwainFolder() const;

  bool isLoaded() const { return library_ && entry_; }
  bool managerReady() const { return isLoaded() && managerOpen_; }
  bool sourceReady() const { return managerReady() && sourceOpen_; }
  bool sourceChosen() const { return sourceChosen_ != 0; }
  bool sourceEnabled() const { return sourceEnabled_ != 0; }
  int imageCount() const { return imageCount_; }
  int transferCount() const { return transferCount_; }
  int modalFlag() const { return modal_; }
  TW_INT16 lastReturnCode() const { return returnCode_; }
  const TW_STATUS& lastStatus() const { return status_; }
  const TW_IDENTITY& appIdentity() const { return appId_; }
  const TW_IDENTITY& sourceIdentity() const { return sourceId_; }

 private:
  void TransferImages();
  bool EndTransfer();
  void ResetTransfers();

  QXRManager* bus_;
  TwainManagerLoader loader_;
  void* library_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  TW_IDENTITY appId_{};
  TW_IDENTITY sourceId_{};
  TW_STATUS status_{};
  TW_INT16 returnCode_ = TWRC_FAILURE;
  uint32_t parent_ = 0;
  int32_t sourceChosen_ = 0;
  int32_t managerOpen_ = 0;
  int32_t sourceOpen_ = 0;
  int32_t sourceEnabled_ = 0;
  int32_t modal_ = 0;
  int32_t imageCount_ = 0;
  int32_t transferCount_ = -1;
  int32_t failedImages_ = 0;  // images transferred but not written since the acquire request
};
