#pragma once
// Process-wide table of 32-bit handles. Packed records and 4-byte message payloads
// hold a handle where a 32-bit pointer would have been; the handle resolves to the
// live object or, once the object's handle was released, to null.
// Files never store a handle: writers put 0 there.
#include <cstdint>
#include "platform/export.h"

extern "C" {
// A new handle for object (0 for null). Never returns 0 for a non-null object.
LV_EXPORT uint32_t lvHandleCreate(void* object);
// The object behind handle, or null when the handle is 0, unknown or released.
LV_EXPORT void* lvHandleResolve(uint32_t handle);
// Forgets the handle; later resolves give null. Releasing 0 or a stale handle is harmless.
LV_EXPORT void lvHandleRelease(uint32_t handle);
// Number of live handles (for leak checks in tests).
LV_EXPORT uint32_t lvHandleCount(void);
}

namespace lv {
template <class T>
T* resolveHandle(uint32_t handle) { return static_cast<T*>(lvHandleResolve(handle)); }
}  // namespace lv
