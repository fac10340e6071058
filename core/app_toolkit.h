#pragma once
// The GUI toolkit (wxWidgets on GTK), used only in interactive mode. Batch mode never
// calls anything here, so GTK is never initialised and no display is opened.

struct DisplayInfo {
  int monitors = 0;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refresh = 0;
};

// Initialises the toolkit when a display is there, and makes notices wx message
// dialogs; false (notices stay on standard error) without a display.
bool initToolkit();
void exitToolkit();
// Monitors and the primary monitor's current mode; no monitors without the toolkit.
DisplayInfo primaryDisplay();
