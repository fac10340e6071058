#pragma once
// Process-wide table of 32-bit handles. Packed records and 4-byte message payloads
// hold a handle where a 32-bit pointer would have been; the handle resolves to the
// live object or, once the object's handle was released, to null.
// Every entry carries the kind of object it names, and every resolve says which kind
// it expects: a handle of another kind resolves to null, so a handle that arrives in a
// message can never be taken for an object of another type (a scene memory block
// for a scene table, say).
// Files never store a handle: writers put 0 there.
#include <cstdint>
#include "platform/export.h"

// The kinds of objects that handles name.
enum : uint32_t {
  LV_HANDLE_APPLICATION = 1,  // the program's application object ("MAIN.WINDOW.MAIN")
  LV_HANDLE_SCENE_TABLE = 2,  // a CDskTbl (":MAIN.ATTACH")
  LV_HANDLE_SCENE_BLOCK = 3,  // a memory block of a scene table
  LV_HANDLE_WINDOW = 4,       // a window: the view, a toolbar, a frame
  LV_HANDLE_DEVICE_CONTEXT = 5,  // a device context lent for drawing text (HDC)
  LV_HANDLE_IMAGE = 6,        // a CImage lent to the host (the panorama it prints)
  LV_HANDLE_GLOBAL_MEMORY = 7,  // a movable memory block: a scanned page's bitmap, a capability's container
  LV_HANDLE_TOOLBAR = 8,      // the main tool bar, a lv::ToolbarWindow ("MAIN.WINDOW.TOOLBAR")
  LV_HANDLE_TEST = 99,        // objects of tests
};

extern "C" {
// A new handle for object of that kind (0 for null). Never returns 0 for a non-null object.
LV_EXPORT uint32_t lvHandleCreate(void* object, uint32_t kind);
// The object behind handle, or null when the handle is 0, unknown, released or of
// another kind.
LV_EXPORT void* lvHandleResolve(uint32_t handle, uint32_t kind);
// Forgets the handle; later resolves give null. Releasing 0, a stale handle or a
// handle of another kind is harmless.
LV_EXPORT void lvHandleRelease(uint32_t handle, uint32_t kind);
// Number of live handles (for leak checks in tests).
LV_EXPORT uint32_t lvHandleCount(void);
}

namespace lv {
template <class T>
T* resolveHandle(uint32_t handle, uint32_t kind) { return static_cast<T*>(lvHandleResolve(handle, kind)); }
}  // namespace lv
