#include "scene/scenepaths.h"

std::string sceneFolder;
std::string sceneFileName;
std::string textureFolder;
