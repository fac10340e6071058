#pragma once
// Menu 128 as the toolkit's menu bar, and the recent-file entries in its File menu.
#include <string>
#include <vector>

class wxFrame;
class wxMenuBar;

wxMenuBar* buildMainMenuBar();
// Lets the toolkit take the framework's command ids above 32767 for menus and controls.
void acceptFrameworkIds();
// Puts the recent files at the File menu's "Recent File" place (the greyed placeholder
// while the list is empty).
void fillRecentFiles(wxMenuBar& bar, const std::vector<std::string>& paths);
// The frame's keys belong to its own accelerator table, which works also while the menu
// is detached: the key texts of the attached menu must not act as toolkit accelerators
// as well, or every key would run its command twice.
void dropMenuAccelerators(wxFrame& frame, wxMenuBar& bar);
// Gives the groups back before the toolkit detaches the menu (it removes them itself).
void restoreMenuAccelerators(wxFrame& frame, wxMenuBar& bar);
