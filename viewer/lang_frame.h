#pragma once
// The language in the main frame: every dialog translated once initialised, the frame's
// menu bar translated whenever a language is made current, pop-up menus translated when
// they open, the "Language" submenu of the View menu (one item per language, ids 32102
// and up, the current one checked), the commands 4009 (automatic choice, F5) and 32102
// to 32200 (one language each), and the About command 57664 (F2).
class wxFrame;
class wxMenu;
class wxMenuEvent;

// Wires the frame; handlers bound here come before the frame's own.
void attachLanguage(wxFrame* frame);
// Undoes it (before the frame goes).
void detachLanguage();

// The frame's View menu gets its Language submenu, filled, when there is more than one
// language: before the menu first opens (also once a detached menu bar is attached).
void prepareLanguageMenu(wxFrame* frame);

// The menu-open handling on its own: what the frame does when a menu of it opens.
void onLanguageMenuOpen(wxFrame* frame, wxMenu* menu);
