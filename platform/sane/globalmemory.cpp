#include "platform/sane/globalmemory.h"

#include <new>
#include <vector>

#include "platform/handles.h"

namespace lv {
namespace {

struct GlobalBlock {
  std::vector<uint8_t> bytes;  // at least one byte, so that even an empty block locks
  size_t size = 0;
};

GlobalBlock* blockOf(uint32_t block) { return resolveHandle<GlobalBlock>(block, LV_HANDLE_GLOBAL_MEMORY); }

}  // namespace

uint32_t globalAlloc(size_t size) {
  auto* block = new (std::nothrow) GlobalBlock();
  if (!block) return 0;
  try {
    block->bytes.assign(size ? size : 1, 0);
    block->size = size;
  } catch (const std::bad_alloc&) {
    delete block;
    return 0;
  }
  return lvHandleCreate(block, LV_HANDLE_GLOBAL_MEMORY);
}

void* globalLock(uint32_t block) {
  GlobalBlock* b = blockOf(block);
  return b ? b->bytes.data() : nullptr;
}

void globalUnlock(uint32_t) {}

size_t globalSize(uint32_t block) {
  GlobalBlock* b = blockOf(block);
  return b ? b->size : 0;
}

void globalFree(uint32_t block) {
  GlobalBlock* b = blockOf(block);
  if (!b) return;
  lvHandleRelease(block, LV_HANDLE_GLOBAL_MEMORY);
  delete b;
}

}  // namespace lv
