/*
 * Holds the main menu as plain data and makes the labels of its recent-file entries.
 * buildMainMenuBar walks mainMenu once per menu bar and turns each spec into a toolkit item.
 * fillRecentFiles later replaces the greyed "Recent File" entry, which it finds by id in the first
 * menu, so File has to stay first and keep that entry.
 */
#include "viewer/mainwnd_menu_table.h"

namespace {

MenuItemSpec item(const char* label, const char* key, int id) { return MenuItemSpec{label, key, id, false, false}; }
MenuItemSpec checked(const char* label, const char* key, int id) { return MenuItemSpec{label, key, id, true, false}; }
// The empty label is what appendItem takes for a separator; id and flags are not looked at.
MenuItemSpec separator() { return MenuItemSpec{}; }

}  // namespace

const std::vector<MenuSpec>& mainMenu() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const std::vector<MenuSpec> menu = {
      {"&File",
       {item("&New  panorama...", "Ctrl+N", 33001), item("&Load panorama...", "Ctrl+L", 33002),
        item("&Save panorama...", "Ctrl+S", 33010), separator(),
        item("&Scanners and Cameras...", "Ctrl+I", 43100), separator(),
        item("&Open project...", "Ctrl+O", 33003), item("Save &project...", "Ctrl+P", 33011), separator(),
        item("Print ...", "", 57607), item("Print Setup ...", "", 57606), item("Print Preview ...", "", 57609),
        separator(), MenuItemSpec{"Recent File", "", kRecentFileCommand, false, true}, separator(),
        item("E&xit", "Alt+X", 57665)}},
      {"&View",
       {checked("Menu Bar", "Ctrl+1", 4004), checked("Main Toolbar", "Ctrl+2", 4001),
        checked("Status Bar", "Ctrl+3", 4000), separator(), item("400*300", "Alt+1", 31001),
        item("640*480", "Alt+2", 31002), item("800*600", "Alt+3", 31003), separator(),
        item("&Fullscreen", "Alt+Enter", 4008)}},
      {"&Edit",
       {item("Stitching", "Spacebar", 33019), item("Hotspot", "Insert", 33030), item("Preview", "F12", 33014),
        separator(), item("&Undo", "Ctrl+Z", 32706), item("&Redo", "Ctrl+Y", 32707)}},
      {"&Options", {item("&Panorama", "F9", 33018), item("&Screen", "F10", 40022)}},
      {"&Help",
       {item("&Contents", "F1", 57671), item("&About...", "F2", 57664), separator(),
        item("Panorama &Info", "F3", 33017)}},
  };
  return menu;
}

std::string recentFileLabel(int index, const std::string& path) {
  // Index 0 with "a&b" gives "&1 a&&b". The nine entries use the digits 1 to 9, so each mnemonic
  // is a single key.
  std::string label = "&" + std::to_string(index + 1) + " ";
  // A '&' of the name is shown, not taken for a mnemonic.
  for (char c : path) label += c == '&' ? std::string("&&") : std::string(1, c);
  return label;
}
