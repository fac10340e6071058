#pragma once
// The render engines the chooser offers, and which of them it selects, apart from the
// dialog itself: every "*.dlr" file of a folder that loads and hands out a descriptor
// of version 0x500 or later.
#include <cstdint>
#include <string>
#include <vector>

struct EngineEntry {
  std::string title;        // the file name without folder and extension
  std::string path;         // the full path
  std::string description;  // the descriptor's description
  std::string version;      // "%d.%d.%d.%d" from the file's version block, or empty
};

// The oldest engine interface the program can drive.
constexpr uint16_t kOldestEngineVersion = 0x0500;

// Examines every engine file of folder (a path ending in '/') in the order the folder
// search returns them; each file is loaded by its absolute path and unloaded again.
// The process's current folder is left alone. Every qualifying engine is listed.
std::vector<EngineEntry> listEngines(const std::string& folder);

struct EngineChoice {
  int selection = -1;       // index into the list, -1 when the list is empty
  bool showDialog = false;  // false: the choice stands without asking
};

// The saved engine is selected by its full path; else the last engine whose path holds
// the saved file's name (without folder and extension); else the first. The dialog is
// skipped unless forced when there is one engine or the saved one was found by path.
EngineChoice chooseEngine(const std::vector<EngineEntry>& engines, const std::string& savedPath, bool forced);
