#pragma once
// Translation of the toolkit's windows and menus into the chosen language (SYS.LANGUAGE),
// with the translator of the language data. Texts cross the toolkit boundary here: the
// toolkit's UTF-8 becomes the language's code-page text and back; a translation that
// cannot be shown in UTF-8 leaves its text alone.
class wxFrame;
class wxMenu;
class wxMenuBar;
class wxWindow;
class Translator;

// A frame: its menu bar in the context "MENU" (each submenu under the translation of
// its item), then the bar is redrawn.
void translateFrame(wxFrame* frame);
// A pop-up menu, in the context "MENU.POPUP".
void translatePopupMenu(wxMenu* menu);
// A dialog (any window that is not a frame): its caption among its siblings, its
// controls in the context of its caption chain (the captions of its owners up to the
// frame), then the top-level windows it owns.
void translateDialog(wxWindow* dialog);

// The walkers themselves, for a translator already set up.
void translateMenuBar(wxMenuBar* bar, Translator& translator);
void translateMenu(wxMenu* menu, const char* context, Translator& translator);
