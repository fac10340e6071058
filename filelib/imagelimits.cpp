// Memory-dependent image limits.
#include <unistd.h>

#include <cstdint>

#include "filelib/image.h"

namespace {

uint64_t memoryOverride = 0;
int32_t cachedSide = 0;

uint64_t physicalMemory() {
  if (memoryOverride) return memoryOverride;
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return uint64_t{1} << 30;  // unknown: assume 1 GB
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

}  // namespace

int32_t MaxImageSide() {
  if (cachedSide) return cachedSide;
  uint64_t megabytes = physicalMemory() / 0x100000;
  cachedSide = megabytes <= 256 ? 1024 : megabytes <= 512 ? 1536 : megabytes <= 1024 ? 3072 : 4096;
  return cachedSide;
}

uint64_t MaxImageBytes() { return physicalMemory() / 4; }

void SetPhysicalMemoryForTest(uint64_t bytes) {
  memoryOverride = bytes;
  cachedSide = 0;
}
