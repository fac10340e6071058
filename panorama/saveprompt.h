#pragma once
// What a save under a prompted name writes, and asking before it replaces anything: the
// extension that decides the format, the files that format (with the web page and the
// alternate JPEG) writes, the question about those that exist and the report of those
// written. Toolkit-free.
#include <cstdint>
#include <string>
#include <vector>

struct PanoSettings;

// The "SaveFormat" a name's extension chooses: ".qxr" the folder, ".mov" the movie,
// ".jpg" the plain JPEG unless a JPEG format is chosen already; any other extension
// keeps the current format.
int32_t formatOfExtension(const std::string& extension, int32_t current);
// The extension of a saved panorama: the typed name's own when it is one of the
// formats' (".qxr", ".mov", ".jpg", in any case), else the chosen type's. What the user
// sees in the box is what gets written.
std::string panoramaExtension(const std::string& typedName, const std::string& typeExtension);
// The outputs a panorama save under name writes with the settings: the folder
// "N.qxr", the movie "N.mov" or the image "N.jpg" (N the name without extension), the
// JPEG that the page's alternate content needs, and the page "N.html".
std::vector<std::string> panoramaOutputs(const std::string& name, const PanoSettings& settings);
// Those of the paths that exist (files or folders).
std::vector<std::string> existingPaths(const std::vector<std::string>& paths);
// The question before existing outputs are replaced; "" when there are none.
std::string replaceQuestion(const std::vector<std::string>& existing);
constexpr const char* kReplaceCaption = "Confirm Save As";
// The status line that names the outputs written: "Saved a.qxr, a.html" (file names).
std::string savedReport(const std::vector<std::string>& written);
