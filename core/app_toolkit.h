#pragma once
// The GUI toolkit (wxWidgets on GTK), used only in interactive mode. Batch mode never
// calls anything here, so GTK is never initialised and no display is opened.
// Two builds of this seam exist: app_toolkit.cpp on wx, linked into the window program,
// and app_notoolkit.cpp, linked into the batch program, which has no toolkit at all.

struct DisplayInfo {
  int monitors = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refresh = 0;
};

// The environment names a display (X11 or Wayland) that a window could open on.
bool displayNamed();

// Initialises the toolkit when a display is there, and makes notices wx message
// dialogs; false (notices stay on standard error) without a display. With an X display
// and no backend chosen by the user, GTK is told to use X11: screen modes, pointer
// warping, the key state and the test tools need it.
bool initToolkit();
void exitToolkit();
bool toolkitStarted();
// Monitors and the primary monitor's current mode; no monitors without the toolkit.
DisplayInfo primaryDisplay();

// The application's own loop: dispatches one waiting toolkit event; false when none
// was waiting. Events dispatched here, and only here, count as the loop's own: a
// modal dialog's loop dispatches its events itself.
bool dispatchToolkitEvent();
// The toolkit's idle processing with increasing counts until it reports nothing more
// to do (windows closed from their own handlers are freed here).
void runToolkitIdle();
// True while dispatchToolkitEvent is dispatching and no modal loop runs inside it.
bool applicationLoopDispatching();
