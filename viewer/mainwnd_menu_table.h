#pragma once
// Menu 128, the main frame's menu bar, as data: pop-up titles and their items (label,
// the key text shown after a tab, command id). Free of the toolkit.
#include <string>
#include <vector>

struct MenuItemSpec {
  std::string label;  // empty: a separator
  std::string key;    // shown after a tab; the keys themselves are the accelerator table's
  int id = 0;
  bool checked = false;  // a check item, checked in the resource
  bool greyed = false;
};

struct MenuSpec {
  std::string title;
  std::vector<MenuItemSpec> items;
};

const std::vector<MenuSpec>& mainMenu();

// The recent-file list's place in the File menu and its nine command ids.
constexpr int kRecentFileCommand = 57616;
constexpr int kRecentFileCount = 9;
// The menu text of recent entry index (0 = the most recent): "&1 name".
std::string recentFileLabel(int index, const std::string& path);
