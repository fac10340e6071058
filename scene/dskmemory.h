#pragma once
// Blocks of a scene table: zero-filled memory reached through a 32-bit handle of the
// process-wide handle table, in the spirit of Windows global memory. Descriptors keep
// the handle; every deliverable resolves it to the block's bytes, and a freed block's
// handle resolves to null. Each block remembers its size, so a table can be copied and
// checked against its descriptors without trusting what a file declared.
#include <cstddef>
#include <cstdint>

// Largest block a table holds: the byte count must fit the descriptor's 32-bit field, and
// no block of a 32-bit program could ever exceed 2 GB.
constexpr uint64_t kMaxBlockBytes = 0x7FFFFFFF;

// A zero-filled block of bytes (1 or more); 0 when bytes is 0, too large, or memory fails.
uint32_t dskAlloc(uint64_t bytes);
// Frees the block and releases its handle; 0 and stale handles are ignored.
void dskFree(uint32_t handle);
// A block's memory without its handle yet, zero-filled (null as dskAlloc fails): made on
// any thread (a texture is decoded straight into it on a worker), then bound to a handle
// on the table's thread, or freed unbound.
unsigned char* dskAllocUnbound(uint64_t bytes);
// The handle of memory from dskAllocUnbound, which it now belongs to; 0 (the memory
// still the caller's) when no handle can be made.
uint32_t dskBind(unsigned char* data);
void dskFreeUnbound(unsigned char* data);
// The block's bytes, or null for 0 or a stale handle. Every handle given to these
// functions must be 0 or one that dskAlloc returned.
unsigned char* dskLock(uint32_t handle);
// The block's bytes and its size in one look-up (null and 0 for 0 or a stale handle).
unsigned char* dskLockSized(uint32_t handle, uint64_t& bytes);
// The size the block was allocated with; 0 for 0 or a stale handle.
uint64_t dskSize(uint32_t handle);
// count x element size, computed without overflow; false when it exceeds kMaxBlockBytes.
bool dskBlockBytes(uint64_t count, uint64_t elementSize, uint64_t& bytes);
