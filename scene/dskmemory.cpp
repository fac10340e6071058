// Block memory of scene tables: a size header in front of the bytes the handle names.
#include "scene/dskmemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/handles.h"

namespace {
// The header keeps the size; 16 bytes keep the data as aligned as malloc's.
struct alignas(16) BlockHeader {
  uint64_t bytes;
};
static_assert(sizeof(BlockHeader) == 16);

// The handle resolves to the data, not to the allocation, so the header lies one BlockHeader (16
// bytes) below it. Null means the handle did not resolve, and each caller tests for that.
BlockHeader* headerOf(uint32_t handle) {
  auto* data = static_cast<unsigned char*>(lvHandleResolve(handle, LV_HANDLE_SCENE_BLOCK));
  return data ? reinterpret_cast<BlockHeader*>(data) - 1 : nullptr;
}
}  // namespace

unsigned char* dskAllocUnbound(uint64_t bytes) {
  // Checked before the header size is added, so the sum stays within 0x8000000F and fits even a
  // 32-bit size_t.
  if (bytes == 0 || bytes > kMaxBlockBytes) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes));
  if (!header) return nullptr;
  header->bytes = bytes;
  return reinterpret_cast<unsigned char*>(header + 1);
}

uint32_t dskBind(unsigned char* data) { return data ? lvHandleCreate(data, LV_HANDLE_SCENE_BLOCK) : 0; }

void dskFreeUnbound(unsigned char* data) {
  if (data) std::free(reinterpret_cast<BlockHeader*>(data) - 1);
}

uint32_t dskAlloc(uint64_t bytes) {
  unsigned char* data = dskAllocUnbound(bytes);
  const uint32_t handle = dskBind(data);
  // Handle 0 leaves the memory with this function, which must free it; after a failed allocation
  // data is null and nothing is freed.
  if (handle == 0) dskFreeUnbound(data);
  return handle;
}

void dskFree(uint32_t handle) {
  BlockHeader* header = headerOf(handle);
  if (!header) return;
  // The header was looked up first because a released handle no longer leads to its memory.
  lvHandleRelease(handle, LV_HANDLE_SCENE_BLOCK);
  std::free(header);
}

unsigned char* dskLock(uint32_t handle) {
  BlockHeader* header = headerOf(handle);
  return header ? reinterpret_cast<unsigned char*>(header + 1) : nullptr;
}

unsigned char* dskLockSized(uint32_t handle, uint64_t& bytes) {
  BlockHeader* header = headerOf(handle);
  bytes = header ? header->bytes : 0;
  return header ? reinterpret_cast<unsigned char*>(header + 1) : nullptr;
}

uint64_t dskSize(uint32_t handle) {
  BlockHeader* header = headerOf(handle);
  return header ? header->bytes : 0;
}

bool dskBlockBytes(uint64_t count, uint64_t elementSize, uint64_t& bytes) {
  // Dividing the limit avoids a product that could wrap: for 4-byte elements the largest count is
  // 0x1FFFFFFF. On failure bytes keeps its old value.
  if (elementSize != 0 && count > kMaxBlockBytes / elementSize) return false;
  bytes = count * elementSize;
  return true;
}
