#pragma once
// The print commands of the main frame: 57607 prints the module's panorama, 57609 shows
// its print preview, 57606 is the page setup.
class wxWindow;
class QXRManager;

void RunPrintCommand(wxWindow* frame, QXRManager* bus, int id);
