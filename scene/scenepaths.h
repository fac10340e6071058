#pragma once
// Process-wide texts of the scene last opened: its folder (with the trailing separator;
// for a scene read from a zip archive the archive path and a backslash, so that texture
// names resolve to members of the archive), its file name, and the folder into which the
// tagged scene writer puts textures.
#include <string>

extern std::string sceneFolder;
extern std::string sceneFileName;
extern std::string textureFolder;
