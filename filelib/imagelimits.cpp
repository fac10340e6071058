// Memory-dependent image limits.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "filelib/image.h"

namespace {

uint64_t memoryOverride = 0;
// Images are decoded on worker threads too: the first callers may race to measure it,
// and each stores the same value.
std::atomic<int32_t> cachedSide{0};

uint64_t physicalMemory() {
  if (memoryOverride) return memoryOverride;
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t{1} << 30;  // unknown: assume 1 GB
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

int32_t MaxImageSide() {
  if (const int32_t side = cachedSide.load(std::memory_order_relaxed)) return side;
  uint64_t megabytes = physicalMemory() / 0x100000;
  const int32_t side = megabytes <= 256 ? 1024 : megabytes <= 512 ? 1536 : megabytes <= 1024 ? 3072 : 4096;
  cachedSide.store(side, std::memory_order_relaxed);
  return side;
}

uint64_t MaxImageBytes() { return physicalMemory() / 4; }

void SetPhysicalMemoryForTest(uint64_t bytes) {
  memoryOverride = bytes;
  cachedSide.store(0, std::memory_order_relaxed);
}

uint8_t* AllocateImageBuffer(uint64_t bytes) {
  if (bytes == 0 || bytes > MaxImageBytes() || bytes > SIZE_MAX) return nullptr;
  constexpr size_t kHugePage = size_t{2} << 20;
  size_t size = static_cast<size_t>(bytes);
  if (size < 2 * kHugePage) return static_cast<uint8_t*>(std::malloc(size));
  void* buffer = nullptr;
  size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  if (posix_memalign(&buffer, kHugePage, rounded) != 0) return nullptr;
  madvise(buffer, rounded, MADV_HUGEPAGE);  // a hint: without huge pages it is plain memory
  return static_cast<uint8_t*>(buffer);
}
