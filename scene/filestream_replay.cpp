// Replay: the records of a loaded stream become bus messages to the receiver, at most
// 101 per idle cycle and within a byte budget of the bus's ring. A file is data, not a
// command channel: a record may not leave the receiver's path, so nothing it holds can
// reach another stream.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/trace.h"
#include "filelib/vfile.h"
#include "platform/notice.h"
#include "scene/filestream.h"
#include "scene/xqlformat.h"

int CFileInp::handleCycle() {
  if (state_ != kLoading || !file_) return 0;
  int64_t cycleBytes = 0;
  for (int counter = 0;; ++counter) {
    const Step step = replayRecord(cycleBytes, counter);
    if (step == Step::End || step == Step::Damaged || step == Step::Deferred) return 0;
    if (counter >= kRecordsPerCycle - 1) return 0;
  }
}

bool CFileInp::acceptTag(const std::string& tag) {
  size_t dots = 0;
  for (char c : tag) {
    if (c == ':') {
      traceLog("CFileInp: record %s leaves the scene, skipped\n", tag.c_str());
      return false;
    }
    if (c != '.') break;
    ++dots;
  }
  if (static_cast<int>(dots) > replayPath_->count() - replayBase_) {
    traceLog("CFileInp: record %s climbs above %s, skipped\n", tag.c_str(), client_.c_str());
    return false;
  }
  return true;
}

CFileInp::Step CFileInp::replayRecord(int64_t& cycleBytes, int recordsThisCycle) {
  unsigned char length = 0;
  if (file_->Read(&length, 1) != 1) {
    endReplay(false, "", 0);
    return Step::End;
  }
  std::string tag(length, '\0');
  if (length && file_->Read(tag.data(), length) != length) {
    endReplay(true, tag, 0);
    return Step::Damaged;
  }
  tag.resize(std::strlen(tag.c_str()));
  unsigned char sizeBytes[4];
  if (file_->Read(sizeBytes, 4) != 4) {
    endReplay(true, tag, 0);
    return Step::Damaged;
  }
  const int32_t size = xql::getInt32(sizeBytes);
  // What the message takes in the ring: length, sender, path length, path, payload.
  const int64_t cost = 9 + int64_t{length} + (size > 0 ? size : 0);
  // The largest record that an emptied ring can still take beside the reserve.
  const int64_t largest = int64_t{bus->ringCapacity()} - kRingReserve - 8;
  if (size < 0 || cost > largest) {
    endReplay(true, tag, size);
    return Step::Damaged;
  }
  // A record that does not fit the ring's room now waits for the next cycle, when the
  // queue has been delivered; a cycle's first record may exceed the per-cycle budget.
  const int64_t room = int64_t{bus->ringFreeSpace()} - kRingReserve;
  if (cost >= room || (recordsThisCycle > 0 && cycleBytes + cost > kBytesPerCycle)) {
    if (file_->Seek(-(5 + int64_t{length}), CVFile::fromPosition) >= 0) return Step::Deferred;
    endReplay(true, tag, size);
    return Step::Damaged;
  }
  if (buffer_.size() < static_cast<size_t>(size)) buffer_.resize(static_cast<size_t>(size));
  if (size > 0 && file_->Read(buffer_.data(), static_cast<size_t>(size)) != static_cast<size_t>(size)) {
    endReplay(true, tag, size);
    return Step::Damaged;
  }
  cycleBytes += cost;
  if (!acceptTag(tag)) return Step::Skipped;
  int result = bus->writePath(tag.c_str());
  if (result == 0 && size > 0) result = bus->writeBytes(buffer_.data(), size);
  if (result != 0) {
    traceLog("CFileInp: the bus can't take record %s (%d bytes)\n", tag.c_str(), size);
    endReplay(true, tag, size);
    return Step::Damaged;
  }
  // Mirror what the bus will do with this stream's path when it delivers the record.
  replayPath_->parse(tag.c_str());
  if (size > 0 && replayPath_->resolveIndex(0, 0) != -1) replayPath_->pop(replayPath_->count() - replayPath_->position());
  return Step::Delivered;
}

void CFileInp::endReplay(bool damaged, const std::string& tag, int64_t size) {
  closeFile(true);
  // Loading is over: the "Loading ..." box goes before any box about the file (this
  // one, or the document's when it cannot show what was read) and stays no longer.
  removeLoadStatus();
  sendFinish();
  if (damaged) {
    char text[400];
    std::snprintf(text, sizeof text, "Invalid Input Data Format! tag %s size %lld", tag.c_str(),
                  static_cast<long long>(size));
    lv::messageBox(text, "ERROR", lv::MB_OK | lv::MB_ICONSTOP);
  }
}
