#pragma once
// Movable memory blocks in place of the Windows global heap: what the scanner layer
// hands over (a page's bitmap, a capability's container) is a block named by a
// handle of the process-wide table, which its receiver locks, reads and frees.
#include <cstddef>
#include <cstdint>

namespace lv {

// A zero-filled block of size bytes; 0 when it cannot be had.
uint32_t globalAlloc(size_t size);
// The block's bytes, or null for a handle that names no block.
void* globalLock(uint32_t block);
void globalUnlock(uint32_t block);
// The block's size in bytes (0 for a handle that names no block).
size_t globalSize(uint32_t block);
// Frees the block; its handle then names nothing. Freeing 0 or a stale handle is harmless.
void globalFree(uint32_t block);

}  // namespace lv
