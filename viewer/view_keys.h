#pragma once
// The toolkit's key codes and their Windows virtual-key codes, both ways: the event
// filter turns key events into WM_KEYDOWN/WM_KEYUP with VK codes, and the key state
// (GetAsyncKeyState) asks the toolkit for a VK code. Pure tables: no display needed.
#include <cstdint>

// The VK code of a toolkit key code (letters as upper case, digits as themselves); 0
// for a key without one.
uint32_t virtualKeyOf(int toolkitKey);
// The toolkit key code of a VK code; 0 for a code without one.
int toolkitKeyOf(uint32_t virtualKey);
