// The bus's stream table: slots in order, slot 0 for the host, emptied slots reused.
#include <algorithm>
#include <cstring>

#include "bus.h"
#include "core/streamcall.h"
#include "core/streamrecord.h"
#include "core/trace.h"

// A slot outside the table and an emptied slot both give nullptr, so the accessors below need a
// single check.
StreamRecord* QXRManager::recordAt(int slot) const {
  if (slot < 0 || slot >= streamCount()) return nullptr;
  return streams_[slot];
}

QXRStream* QXRManager::streamAt(int slot) const {
  StreamRecord* record = recordAt(slot);
  return record ? record->object : nullptr;
}

const char* QXRManager::streamName(int slot) const {
  StreamRecord* record = recordAt(slot);
  return record ? record->name.c_str() : "";
}

const char* QXRManager::streamType(int slot) const {
  StreamRecord* record = recordAt(slot);
  return record ? record->type.c_str() : "";
}

// The search starts at 1 because slot 0 belongs to the host. The returned slot still holds null,
// so the callers' scans for duplicate names skip it.
int QXRManager::freeSlot() {
  for (int slot = 1; slot < streamCount(); ++slot)
    if (!streams_[slot]) return slot;
  streams_.push_back(nullptr);
  return streamCount() - 1;
}

int QXRManager::addStream(const char* name, QXRStream* object, const char* type) {
  if (!object) return BUS_NOTHING;
  const char* streamName = name ? name : "";
  int slot = freeSlot();
  traceLog("QXRManager::addStream %8s (id=%d)\n", streamName, slot);
  for (int other = 1; other < streamCount(); ++other)
    if (streams_[other] && streams_[other]->name == streamName)
      traceLog("QXRManager::addStream ambigious name %s (id=%d)\n", streamName, other);
  auto* record = new StreamRecord();
  // The record is in the table before attach() runs the stream's init, so lookups made from init
  // already find the slot.
  streams_[slot] = record;
  int result = record->attach(streamName, object, initParameter_, this);
  // This has to follow attach(), whose close() clears the type. It also precedes the failure
  // branch: there, deleting the record closes the object, and deletes it too if the type is empty.
  record->type = type ? type : "";  // a typed object is only ever closed, never deleted
  if (result != 0) {
    streams_[slot] = nullptr;
    delete record;
    return result;
  }
  return 0;
}

int QXRManager::addStream(const char* name, const char* module) {
  const char* streamName = name ? name : "";
  // Without a module name the stream's name serves for both: "MAIN" alone makes load() look for
  // "MAIN.dlf".
  const char* moduleName = module && *module ? module : streamName;
  int slot = freeSlot();
  traceLog("QXRManager::addStream %8s %s (id=%d)\n", streamName, moduleName, slot);
  for (int other = 1; other < streamCount(); ++other) {
    StreamRecord* record = streams_[other];
    if (!record) continue;
    if (record->name == streamName)
      traceLog("QXRManager::addStream ambigios name %s (%s & %s)\n", streamName, moduleName, record->type.c_str());
    if (record->type == moduleName)
      traceLog("QXRManager::addStream ambigios type %s (%s & %s)\n", moduleName, streamName, record->name.c_str());
  }
  auto* record = new StreamRecord();
  streams_[slot] = record;
  int result = record->load(streamName, moduleName, initParameter_, this);
  if (result != 0) {
    streams_[slot] = nullptr;
    delete record;  // closes the object and frees the library
    return result;
  }
  return 0;
}

void QXRManager::removeSlot(int slot) {
  StreamRecord* record = streams_[slot];
  // The slot is emptied before the object's close() runs, so code called from there no longer
  // finds the record. The entry itself stays, which keeps the other slot numbers valid.
  streams_[slot] = nullptr;
  if (!record) return;
  if (!runningStreams_.empty() || delivering_) {
    // Its path may be the one being delivered and its library may hold the running code;
    // an object removed from inside its own call is deleted once that call returns.
    if (std::find(runningStreams_.begin(), runningStreams_.end(), record) != runningStreams_.end())
      record->closeObjectDeferringDelete();
    else
      record->closeObject();
    // StreamCall's destructor flushes this list once the last running stream has returned and no
    // delivery is under way.
    retired_.push_back(record);
    return;
  }
  delete record;
}

void QXRManager::flushRetired() {
  for (StreamRecord* record : retired_) {
    // The current path may lie inside the record about to be freed, so it moves to the host's
    // path, or to null when the table is empty.
    if (currentPath == &record->path) currentPath = streams_.empty() ? nullptr : &streams_[0]->path;
    delete record;
  }
  retired_.clear();
}

int QXRManager::deleteStream(const char* name) {
  traceLog("QXRManager::deleteStream %s\n", name ? name : "");
  // An empty name names no stream; removing them all is deleteAllStreams.
  if (!name || !*name) return BUS_NOT_FOUND;
  // Names need not be unique; the match in the lowest slot is removed and later ones stay.
  for (int slot = 1; slot < streamCount(); ++slot) {
    if (streams_[slot] && streams_[slot]->name == name) {
      removeSlot(slot);
      return 0;
    }
  }
  return BUS_NOT_FOUND;
}

int QXRManager::deleteStream(QXRStream* object) {
  if (!object) return BUS_NOT_FOUND;
  for (int slot = 1; slot < streamCount(); ++slot) {
    if (streams_[slot] && streams_[slot]->object == object) {
      traceLog("QXRManager::deleteStream %s\n", streams_[slot]->name.c_str());
      removeSlot(slot);
      return 0;
    }
  }
  return BUS_NOT_FOUND;
}

void QXRManager::deleteAllStreams() {
  // Slot 0, the host, stays. The table keeps its length, and slots that are already empty pass
  // through removeSlot without effect.
  for (int slot = 1; slot < streamCount(); ++slot) removeSlot(slot);
}

// Offers the message in slot order and stops at the first stream that returns nonzero. The count
// is read again on each round, so streams added by a handler at the end of the table get their
// turn too.
int QXRManager::systemMessage(MSG* message) {
  for (int slot = 1; slot < streamCount(); ++slot) {
    StreamRecord* record = streams_[slot];
    if (!record || !record->object) continue;
    int consumed;
    {
      // Marks the record as running, so a stream that removes itself in its handler is not deleted
      // under its own code. Leaving the block restores the calling stream and may free the record,
      // which is why the result is held outside it.
      StreamCall call(*this, slot);
      callingStream_ = 0;  // window messages are offered outside any stream's own turn
      consumed = record->object->systemMessage(message);
    }
    if (consumed) return 1;
  }
  return 0;
}
