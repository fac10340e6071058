#include "scene/batchscene.h"

#include "platform/handles.h"
#include "scene/dsktbl.h"

BatchSceneHolder::~BatchSceneHolder() { release(); }

void BatchSceneHolder::attachTable(uint32_t tableHandle) {
  if (tableHandle == handle_ || !lv::resolveHandle<CDskTbl>(tableHandle)) return;
  release();
  handle_ = tableHandle;
  ++attached_;
}

CDskTbl* BatchSceneHolder::current() const { return lv::resolveHandle<CDskTbl>(handle_); }

void BatchSceneHolder::release() {
  if (CDskTbl* table = current()) {
    table->Free();
    delete table;
  }
  lvHandleRelease(handle_);
  handle_ = 0;
}
