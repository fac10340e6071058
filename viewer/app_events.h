#pragma once
// Turns the toolkit's key, mouse and command events into window messages (lv::MSG with
// the Windows numbers) for the application's queue, while the application's own loop
// dispatches them and no modal loop runs: the run loop then offers each one to the
// streams and, unclaimed, to the view. The toolkit still handles every event itself.
#include <cstdint>

class MessageQueue;

// Installs the filter (the queue and the window handle of the view it names).
void installEventFilter(MessageQueue& queue, uint32_t (*viewHandle)());
// Queues a message for the run loop as a posted thread message (nothing without the filter).
void postThreadMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void removeEventFilter();
