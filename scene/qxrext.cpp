// CQXRExt: writing the extension records into a table and sending them to the bus.
#include "scene/qxrext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "bus.h"
#include "core/config.h"
#include "core/config_script.h"
#include "core/trace.h"
#include "include/littleendian.h"
#include "scene/dsktbl.h"

namespace {
QXRManager* g_bus = nullptr;

// The records a scene stores are the moved nodes' places, ":DATA.NODE.<name>.POS": only
// absolute paths into the scene stream's "DATA" vocabulary are sent. A file is input,
// and anything else it carried (buttons, file loads, undo records, settings) would make
// the module run commands, open paths or store values on the file's word.
bool isSceneRecord(const char* path) {
  if (std::strncmp(path, ":DATA.", 6) != 0) return false;
  MessagePath resolved;
  return resolved.parse(path) == 0 && resolved.count() >= 2 && std::strcmp(resolved.getComponent(0, 1), "DATA") == 0;
}
}  // namespace

void CQXRExt::SetBus(QXRManager* bus) { g_bus = bus; }
// Start-up gives the host's bus to the configuration reader; the records go there too
// unless a bus of their own was set.
QXRManager* CQXRExt::Bus() { return g_bus ? g_bus : configurationBus(); }

void CQXRExt::Attach(CDskTbl* table) {
  table_ = table;
  write_ = read_ = sizeField_ = 0;
  recordOpen_ = false;
}

uint8_t* CQXRExt::block(size_t& bytes) const {
  bytes = 0;
  if (!table_) return nullptr;
  const uint16_t d = table_->slotIndex(kSlotExtension);
  uint8_t* data = table_->Block(d);
  if (data) bytes = table_->Descriptor(d)->bytes();
  return data;
}

bool CQXRExt::Append(const void* data, size_t length) {
  if (!table_) return false;
  uint16_t d = table_->slotIndex(kSlotExtension);
  if (!table_->Present(d)) {
    // An emptied extension descriptor is used again, so that saves do not pile up entries.
    if (d == kNone || !table_->Set(d, 1, kBlockStep, kDskExtension)) d = table_->Add(1, kBlockStep, kDskExtension);
    if (d == kNone) return false;
    table_->SetSlotIndex(kSlotExtension, d);
  }
  const uint64_t end = static_cast<uint64_t>(write_) + length;
  // Always at least one zero byte after the records: a reader finds their end.
  const uint64_t kilobytes = end / kBlockStep + 1;
  const uint32_t have = table_->Count(d);
  if (kilobytes > have && table_->Insert(d, kBlockStep, -1, static_cast<uint32_t>(kilobytes - have)) == kNone)
    return false;
  size_t bytes = 0;
  uint8_t* at = block(bytes);
  if (!at || end > bytes) return false;
  if (length) std::memcpy(at + write_, data, length);
  write_ = static_cast<size_t>(end);
  return true;
}

void CQXRExt::closeRecord() {
  if (!recordOpen_) return;
  recordOpen_ = false;
  size_t bytes = 0;
  uint8_t* at = block(bytes);
  if (at && sizeField_ + 4 <= bytes) lv::putLe32(at + sizeField_, static_cast<uint32_t>(write_ - sizeField_ - 4));
}

bool CQXRExt::BeginRecord(const char* format, ...) {
  char path[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(path, sizeof path, format, args);
  va_end(args);
  closeRecord();
  if (n <= 0 || static_cast<size_t>(n) > kMaxPath) {
    traceLog("CQXRExt: path of %d bytes refused\n", n);
    return false;
  }
  const uint8_t length = static_cast<uint8_t>(n);
  const uint8_t zero[4] = {};
  if (!Append(&length, 1) || !Append(path, length)) return false;
  sizeField_ = write_;
  if (!Append(zero, 4)) return false;
  recordOpen_ = true;
  return true;
}

void CQXRExt::Finish() {
  closeRecord();
  const uint8_t end = 0;
  Append(&end, 1);
  write_ = read_ = sizeField_ = 0;
}

size_t CQXRExt::Read(void* buffer, size_t length) {
  size_t bytes = 0;
  const uint8_t* at = block(bytes);
  if (!at || read_ >= bytes) return 0;
  const size_t n = std::min(length, bytes - read_);
  std::memcpy(buffer, at + read_, n);
  read_ += n;
  return n;
}

size_t CQXRExt::unread() const {
  size_t bytes = 0;
  return block(bytes) && read_ < bytes ? bytes - read_ : 0;
}

int CQXRExt::Replay() {
  int sent = 0;
  QXRManager* bus = Bus();
  MessagePath path;  // the records' nesting as the bus resolves it, from the root
  for (;;) {
    uint8_t length = 0;
    if (Read(&length, 1) != 1 || length == 0) break;
    char tag[256] = {};
    uint8_t size[4];
    if (Read(tag, length) != length || Read(size, 4) != 4) break;
    const int32_t n = static_cast<int32_t>(lv::getLe32(size));
    traceLog("CQXRExt: read path %s size %d\n", tag, n);
    // The size comes from the file: it is checked against what the block still holds
    // before anything is allocated for it.
    if (n < 0 || static_cast<size_t>(n) > unread()) break;
    std::string payload(static_cast<size_t>(n), '\0');
    if (n > 0 && Read(payload.data(), payload.size()) != payload.size()) break;
    if (!bus) {
      traceLog("CQXRExt: no bus, %s dropped\n", tag);
      continue;
    }
    if (!isSceneRecord(tag)) {
      traceLog("CQXRExt: %s is no scene record, dropped\n", tag);
      continue;
    }
    if (sendDocumentRecord(*bus, path, tag, payload.data(), n, "CQXRExt")) ++sent;
  }
  if (bus && sent) bus->writePath(":");
  return sent;
}
