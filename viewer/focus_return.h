#pragma once
// The keyboard goes back to the owner of a dialog of ours that closes while it has the
// keyboard. On X nobody else has to do it: without a window manager (and with some) the
// server hands the focus to the root window, and the keys then go to whatever lies under
// the pointer, so the frame took no keys after a dialog had closed. And a frame that holds
// the keyboard with no window inside it holding it takes no keys either.
class wxWindow;

// From now on (frame: the main frame, the owner of last resort; keyboardHome: the window
// inside it that takes the keys, the view).
void installFocusReturn(wxWindow* frame, wxWindow* keyboardHome);
void removeFocusReturn();
