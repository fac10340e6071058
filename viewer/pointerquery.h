#pragma once
// The pointer in a window's client coordinates and the modifier keys held, read from
// the X server in one request. The toolkit's own calls take two requests for each
// modifier and two for the pointer; the navigation step reads all of them every frame,
// and at a few hundred frames a second those waits were a sixth of each frame.
class wxWindow;

struct PointerQuery {
  // False when the display is not X or the pointer is on another screen: the caller
  // then asks the toolkit.
  bool valid = false;
  int x = 0, y = 0;
  bool shift = false, ctrl = false, alt = false;
};

PointerQuery queryPointer(const wxWindow& window);

// The next query reads again which modifier bit each key sets (a keyboard map or layout
// changed by a key, or by a tool while the program runs, comes into use that way).
void forgetModifierMap();
