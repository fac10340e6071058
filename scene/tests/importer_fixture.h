#pragma once
// A bus with the importer and the host's "MAIN" client, as in batch mode: every table
// handed over lands in a BatchSceneHolder. Messages are written with the bus's typed
// writes, or as message scripts, and delivered at once.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "bus.h"
#include "core/config_ports.h"
#include "core/hostmain.h"
#include "msglist.h"
#include "scene/batchscene.h"
#include "scene/importer.h"
#include "scene/slotrecords.h"

class ImporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    holder_ = &scenes;
    lv::setHostServices(&scenes);
    CImpQXR::setCurrentTableSource(&heldScene);
    portDefinitions().clear();
    importer = new CImpQXR;
    bus.addStream("ImpQXR", importer, "");
    bus.addStream("MAIN", new HostMainClient(false), "");
  }
  void TearDown() override {
    bus.deleteAllStreams();
    CImpQXR::setCurrentTableSource(nullptr);
    lv::setHostServices(nullptr);
    holder_ = nullptr;
    portDefinitions().clear();
  }

  void deliver() {
    for (int call = 0; call < 64 && bus.handleMessage() != BUS_NOTHING; ++call) {
    }
  }
  // Writes a message whose payload the caller adds with the bus's typed writes.
  QXRManager& to(const char* path) {
    bus.writePath(path);
    return bus;
  }
  void script(const std::string& text) {
    MessageList list(text.c_str());
    for (const MessageRecord& record : list.records) {
      bus.writePath(record.path ? record.path : "");
      if (record.size > 0) bus.writeBytes(record.payload, record.size);
      deliver();
    }
  }
  void start() {
    to(":DATA.CFG").writeString("START");
    deliver();
  }
  void finish() {
    to(":DATA.CFG").writeString("FINISH");
    deliver();
  }
  void names(const char* info, std::initializer_list<const char*> list) {
    to(info).writeShort(static_cast<int>(list.size()));
    for (const char* name : list) bus.writeString(name);
    deliver();
  }

  CDskTbl& scene() {
    CDskTbl* table = scenes.current();
    EXPECT_NE(table, nullptr);
    return *table;
  }
  template <class Record>
  Record& record(int slot, int index) {
    Record* r = slotRecord<Record>(scene(), slot, index);
    EXPECT_NE(r, nullptr) << "slot " << slot << " index " << index;
    static Record empty{};
    return r ? *r : empty;
  }
  node& nodeAt(int i) { return record<node>(kSlotNodes, i); }
  CMtl& materialAt(int i) { return record<CMtl>(kSlotMaterials, i); }
  object& objectAt(int i) { return record<object>(kSlotObjects, i); }

  static CDskTbl* heldScene() { return holder_ ? holder_->current() : nullptr; }

  BatchSceneHolder scenes;
  QXRManager bus;
  CImpQXR* importer = nullptr;
  static inline BatchSceneHolder* holder_ = nullptr;
};
