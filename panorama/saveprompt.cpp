// The outputs of a prompted save and the question before they are replaced.
#include "panorama/saveprompt.h"

#include <filesystem>

#include "panorama/panosettings.h"
#include "panorama/paths.h"
#include "panorama/save.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string fileNameOf(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int32_t formatOfExtension(const std::string& extension, int32_t current) {
  const std::string ext = upper(extension);
  if (ext == ".QXR") return kSaveQxr;
  if (ext == ".MOV") return kSaveMovie;
  if (ext == ".JPG" && current != kSaveScriptJpeg && current != kSavePlainJpeg) return kSavePlainJpeg;
  return current;
}

std::string panoramaExtension(const std::string& typedName, const std::string& typeExtension) {
  const std::string typed = pathExt(typedName);
  const std::string ext = upper(typed);
  if (ext == ".QXR" || ext == ".MOV" || ext == ".JPG") return typed;
  return typeExtension;
}

std::vector<std::string> panoramaOutputs(const std::string& name, const PanoSettings& settings) {
  const std::string base = pathFolder(name) + pathTitle(name);
  const int32_t format = formatOfExtension(pathExt(name), settings.saveFormat);
  std::vector<std::string> outputs;
  if (format == kSaveQxr) outputs.push_back(base + ".qxr");
  else if (format == kSaveMovie) outputs.push_back(base + ".mov");
  else outputs.push_back(base + ".jpg");
  if (settings.alterFormat > 1 && format != kSaveScriptJpeg && format != kSavePlainJpeg)
    outputs.push_back(base + ".jpg");
  if (settings.saveHTML) outputs.push_back(base + ".html");
  return outputs;
}

std::vector<std::string> existingPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> found;
  std::error_code error;
  for (const std::string& path : paths)
    if (std::filesystem::exists(path, error)) found.push_back(path);
  return found;
}

std::string replaceQuestion(const std::vector<std::string>& existing) {
  if (existing.empty()) return "";
  std::string text;
  for (const std::string& path : existing) text += path + " already exists.\n";
  return text + (existing.size() == 1 ? "Do you want to replace it?" : "Do you want to replace them?");
}

std::string savedReport(const std::vector<std::string>& written) {
  std::string text = "Saved";
  for (size_t i = 0; i < written.size(); ++i) text += (i ? ", " : " ") + fileNameOf(written[i]);
  return text;
}
