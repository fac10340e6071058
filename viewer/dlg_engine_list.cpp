/*
 * Finds the engine files of a folder and picks the one to preselect. listEngines loads each match
 * just long enough for examine to read its descriptor, and drops those examine rejects.
 * chooseEngine works on the resulting list alone and touches no files, so its index holds only for
 * that list in that order.
 */
#include "viewer/dlg_engine_list.h"

#include "core/versioninfo.h"
#include "irender.h"
#include "platform/dynlib.h"
#include "platform/paths.h"

namespace {

std::string stem(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  // A leading dot is part of the name, so ".dlr" stays whole, while "gl.v2.dlr" gives "gl.v2".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The descriptor's texts when the file is an engine the program can drive.
bool examine(const std::string& path, EngineEntry& entry) {
  lv::LibraryHandle library = lv::loadLibrary(path);
  if (!library) return false;
  bool usable = false;
  auto get = reinterpret_cast<GetRenderDescFn>(lv::getProcAddress(library, QXR_RENDER_ENTRY));
  if (IRenderDesc* desc = get ? get() : nullptr; desc && desc->version() >= kOldestEngineVersion) {
    // The text comes from the loaded library, so it is copied into the entry before freeLibrary
    // can take it away.
    const char* description = desc->description();
    entry.description = description ? description : "";
    usable = true;
  }
  lv::freeLibrary(library);
  return usable;
}

}  // namespace

std::vector<EngineEntry> listEngines(const std::string& folder) {
  std::vector<EngineEntry> engines;
  for (const std::string& name : lv::findFiles(folder, "*.dlr")) {
    EngineEntry entry;
    entry.path = folder + name;
    if (!examine(entry.path, entry)) continue;
    entry.title = stem(name);
    VersionInfo version;
    if (version.load(entry.path.c_str())) entry.version = version.version();
    engines.push_back(std::move(entry));
  }
  return engines;
}

EngineChoice chooseEngine(const std::vector<EngineEntry>& engines, const std::string& savedPath, bool forced) {
  EngineChoice choice;
  if (engines.empty()) return choice;
  int byPath = -1;
  for (size_t i = 0; i < engines.size(); ++i)
    if (engines[i].path == savedPath) byPath = static_cast<int>(i);
  choice.selection = byPath;
  if (choice.selection < 0) {
    std::string savedName = stem(savedPath);
    for (size_t i = 0; i < engines.size(); ++i)
      if (engines[i].path.find(savedName) != std::string::npos) choice.selection = static_cast<int>(i);
  }
  if (choice.selection < 0) choice.selection = 0;
  // Only an exact path match skips the question: with "/old/gl.dlr" saved and two engines, one of
  // them "/new/gl.dlr", the name match selects that one, yet byPath is still -1 and the dialog
  // shows.
  choice.showDialog = forced || !(engines.size() == 1 || byPath >= 0);
  return choice;
}
