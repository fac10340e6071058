#pragma once
// The info lines of a 3D port: the current node's values, or the port's face count.
#include <string>

class IScene;

// With mode "GLOBAL" the current node's world values, with any other non-empty mode
// its local ones; false (text untouched) when the scene has no usable current node.
bool portNodeInfo(const IScene& scene, std::string& text);
// "3D-port '<name>', Faces: <count>"
std::string portFaceInfo(const std::string& name, int faces);
