/*
 * Looks up the interface text of a command id and splits it at its first line feed into a
 * status-bar prompt and a tool tip. Both halves start from commandString, so one table entry
 * supplies the two texts. An id without an entry yields an empty prompt and an empty tip.
 */
#include "viewer/mainwnd_prompts.h"

#include <map>

std::string commandString(int id) {
  // Built at the first call and kept for the rest of the run. Ids need no order here, but each
  // must appear once: the map keeps the first entry of a repeated id and drops the later one
  // silently.
  static const std::map<int, const char*> strings = {
      {33001, "Create a new Panorama\nNew Panorama"},
      {33002, "Load an existing Panorama\nLoad Panorama"},
      {33003, "Open an existing Project\nOpen Project"},
      {33010, "Save Panorama\nSave Panorama"},
      {33011, "Save Project\nSave Project"},
      {33012, "Select Camera\nSelect Camera"},
      {33013, "Select Image\nSelect Image"},
      {33014, "Preview\nPreview (F12)"},
      {33016, "Tilt/Lens tuning\nTilt/Lens tuning"},
      {33017, "Panorama Info"},
      {33018, "Panorama options\nPanorama options (F9)"},
      {33019, "Auto Stitching\nAuto Stitching (Space)"},
      {33030, "Create HotSpot\nCreate HotSpot (Insert)"},
      {4000, "Show/Hide Status Bar\nShow/Hide Status Bar"},
      {4001, "Show/Hide Main Toolbar\nShow/Hide Main Toolbar"},
      {4002, "Show/Hide Play Toolbar\nShow/Hide Play Toolbar"},
      {4003, "Show/Hide Frame Slider\nShow/Hide Frame Slider"},
      {4004, "Show/Hide Menu Bar\nShow/Hide Menu Bar"},
      {4008, "Toggle Fullscreen Mode\nFullscreen On/Off"},
      {32706, "Edit Undo"},
      {32707, "Edit Redo"},
      {32825, "Select Render Engine\nRender Engine"},
      {40020, "Scene Settings\nScene Settings"},
      {40021, "Render Options\nRender Options"},
      {40022, "Screen Settings\nScreen Settings (F10)"},
      {200, "Stop track\nStop"},
      {201, "Next frame\nNext"},
      {202, "Previous frame\nPrevious"},
      {203, "Seek to start\nSeek to start"},
      {204, "Seek to end\nSeek to end"},
      {205, "Start track forward\nStart forward"},
      {206, "Start track rewind\nStart rewind"},
      {213, "Network Control\nNetwork Control"},
      {6000, "Render Options\nRender Options"},
      {57634, "Copy Scene and put it on the Clipboard\nCopy"},
      {57635, "Cut Scene and put it on the Clipboard\nCut"},
      {57637, "Insert Clipboard contents as new Scene\nPaste"},
      {57604, "Save Panorama\nSave Panorama"},
      {57607, "Print the Scene Frame\nPrint"},
      {57609, "Display Print Preview\nPrint Preview"},
      {57606, "Change the printer and printing options\nPrint Setup"},
      {57665, "Quit the application; prompts to save documents\nExit"},
      {57601, "Load an existing Panorama\nLoad Panorama"},
  };
  auto found = strings.find(id);
  return found == strings.end() ? std::string() : found->second;
}

std::string commandPrompt(int id) {
  const std::string text = commandString(id);
  // Without a line feed find gives npos, and substr then takes the whole text, so 33017 has
  // "Panorama Info" as its prompt.
  return text.substr(0, text.find('\n'));
}

std::string commandTip(int id) {
  const std::string text = commandString(id);
  const size_t newline = text.find('\n');
  // The + 1 steps over the line feed: 33014 has the prompt "Preview" and the tip "Preview (F12)".
  return newline == std::string::npos ? text : text.substr(newline + 1);
}
