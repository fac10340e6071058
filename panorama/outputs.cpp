// Output commands: open and save panoramas and projects, preview, print.
#include "panorama/outputs.h"

#include <cstdlib>
#include <filesystem>

#include "bus.h"
#include "core/trace.h"
#include "panorama/commands.h"
#include "panorama/imagedlg_choose.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/save.h"
#include "panorama/saveprompt.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/handles.h"

namespace {

constexpr int kNothing = static_cast<int>(0xf0000001u);
constexpr int kMalformed = static_cast<int>(0xf0000004u);
constexpr int kSaveFailed = static_cast<int>(0xf0000005u);

std::string g_currentOutputPath;

// Runs fn with "SaveFormat" set to format, then puts the old value back.
template <class Fn>
int withFormat(int32_t format, Fn fn) {
  int32_t saved = panoSettings().saveFormat;
  panoSettings().saveFormat = format;
  int result = fn();
  panoSettings().saveFormat = saved;
  return result;
}

// Files of earlier previews: their names contain one of these (upper-cased).
bool isPreviewFile(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const char* part : {".JS", ".JAR", ".QXR", ".JPG", ".HTM", ".MOT", ".MOV"})
    if (upper.find(part) != std::string::npos) return true;
  return false;
}

// Files go, never whole trees. A preview in format 0 is a folder ("$0001234.qxr") of
// files only: its files go, then the folder itself when that left it empty.
void deleteFile(const std::filesystem::path& path) {
  std::error_code error;
  traceLog("Delete file %s\n", path.string().c_str());
  std::filesystem::remove(path, error);
}

void deleteEarlierPreviews(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (!isPreviewFile(name)) continue;
    if (!entry.is_symlink(error) && entry.is_directory(error)) {
      for (const auto& inner : std::filesystem::directory_iterator(entry.path(), error))
        if (inner.is_symlink(error) || !inner.is_directory(error)) deleteFile(inner.path());
      std::filesystem::remove(entry.path(), error);  // only when empty
      continue;
    }
    deleteFile(entry.path());
  }
}

// A folder (no file name part) becomes the folder plus the first image's file title and
// the folder name's own extension.
std::string nameAfterFirstImage(const CQXRmain& main, const std::string& path) {
  if (main.images.empty()) return path;
  std::string file = path.substr(path.find_last_of("/\\") + 1);
  if (!file.empty()) return path;
  return pathFolder(path) + pathTitle(main.images[0].file) + pathExt(path);
}

// The private temporary folder that previews and prints write into. Without one the
// action is refused with a message: a relative path would put the files into whatever
// folder the program was started from.
std::string outputTempFolder() {
  std::string folder = tempFolder();
  if (folder.empty())
    showMessage(kSaveFailed, "Error", "  Can't create a private temporary folder in %s\n",
                std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  return folder;
}

}  // namespace

const std::string& currentOutputPath() { return g_currentOutputPath; }

void formatFromName(const std::string& name) {
  panoSettings().saveFormat = formatOfExtension(fileExt(name), panoSettings().saveFormat);
}

int writeOutputs(CQXRmain& main, const std::string& name, int preview) {
  formatFromName(name);
  const PanoSettings& s = panoSettings();
  // A second preview with nothing changed shows the files of the first again, page included.
  bool reuse = pano().rerender == 0 && preview && main.optionsSheet;
  if (!reuse) {
    if (save(main, name, preview, 0) != 0) return kSaveFailed;
    if (s.alterFormat > 1 && s.saveFormat != kSaveScriptJpeg) {
      int result = withFormat(kSaveScriptJpeg, [&] { return save(main, name, preview, 0); });
      if (result != 0) return result;
    }
    if (s.saveHTML || (preview && s.saveFormat != kSavePlainJpeg)) {
      if (saveHTML(main, name, preview) != 0) return kSaveFailed;
    }
  }
  pano().rerender = 0;
  return 0;
}

int OnPreview(CQXRmain& main) {
  traceLog("OnPreview\n");
  if (!checkImages("prepare panorama")) return kMalformed;
  loadSettings();
  std::string folder = outputTempFolder();
  if (folder.empty()) return kSaveFailed;
  bool reuse = pano().rerender == 0 && main.optionsSheet;
  if (!reuse) {
    deleteEarlierPreviews(folder);
    char name[64];
    std::snprintf(name, sizeof name, "$%07u", lv::timeGetTime() / 1000);
    g_currentOutputPath = folder + name;
  }
  if (writeOutputs(main, g_currentOutputPath, 1) != 0) return kSaveFailed;
  main.state = kStatePreviewWritten;
  // The folder's scene stream is written as the bus delivers it; the preview opens when
  // the host reports the file closed.
  if (!reuse && panoSettings().saveFormat == kSaveQxr) return 0;
  return showPreview(main);
}

int showPreview(CQXRmain& main) {
  main.state = kStateEditing;
  const PanoSettings& s = panoSettings();
  std::string folder = pathFolder(g_currentOutputPath);
  std::string target = !s.saveHTML && s.saveFormat == kSavePlainJpeg
                           ? g_currentOutputPath.substr(folder.size()) + ".jpg"
                           : std::string("preview.html");
  if (!lv::openWithDesktop(folder, folder + target)) traceLog("showPreview: the browser could not be started\n");
  return 0;
}

void openPreview(CQXRmain& main) { showPreview(main); }

int OnFileSave(CQXRmain& main, int ask) {
  traceLog("OnFileSave QList=%d\n", main.imageCount());
  if (!checkImages("save panorama")) return kNothing;
  loadSettings();
  g_currentOutputPath = main.setName;
  if (ask) {
    if (!MyPromptFile(main, g_currentOutputPath, "", ".qxr", 0)) return kNothing;
  } else {
    g_currentOutputPath = nameAfterFirstImage(main, g_currentOutputPath);
  }
  saveSettings();
  // What will be written is known before formatFromName changes the format.
  const std::vector<std::string> outputs = panoramaOutputs(g_currentOutputPath, panoSettings());
  if (writeOutputs(main, g_currentOutputPath, 0) != 0) return kSaveFailed;
  // The user sees which files the save wrote (the name may have chosen the format).
  if (ask) main.showStatus("%s", savedReport(existingPaths(outputs)).c_str());
  return 0;
}

int OnProjSave(CQXRmain& main, int ask) {
  traceLog("OnProjSave QList=%d\n", main.imageCount());
  if (!checkImages("save project")) return kNothing;
  if (ask && !MyPromptFile(main, main.setName, "Project Files", ".qxp", 0)) return kNothing;
  return buildScene(main, main.setName.c_str(), 1);
}

int OnFileOpen(CQXRmain& main) {
  std::string path = main.setName;
  if (!MyPromptFile(main, path, "Panorama Files", ".qxr", 1)) return kNothing;
  main.sendPath(":FILE.LOAD");
  main.sendString(path.c_str());
  return 0;
}

int OnProjOpen(CQXRmain& main) {
  std::string path = main.setName;
  if (!MyPromptFile(main, path, "Project Files", ".qxp", 1)) return kNothing;
  main.sendPath(":MAIN.FILE.LOAD");
  main.sendString(path.c_str());
  main.sendPath(":FILE.LOAD");
  main.sendString(path.c_str());
  return 0;
}

int OnPrint(CQXRmain& main, int32_t* imageOut, int32_t id) {
  if (!imageOut) return kMalformed;
  traceLog("OnPrint\n");
  if (!checkImages("prepare panorama")) return kMalformed;
  const std::string folder = outputTempFolder();
  if (folder.empty()) return kSaveFailed;
  // The host prints the module's panorama image, which save composes below; it reaches
  // the image through a handle, since the message carries only 32 bits.
  if (!main.workHandle) main.workHandle = lvHandleCreate(&main.work, LV_HANDLE_IMAGE);
  *imageOut = static_cast<int32_t>(main.workHandle);
  loadSettings();
  g_currentOutputPath = folder + "Print";
  int result = withFormat(kSaveScriptJpeg, [&] {
    return save(main, g_currentOutputPath + ".qxr", id == 57609 ? 1 : 0, id == 57606 ? 1 : 2);
  });
  main.state = kStatePreviewWritten;
  return result;
}

// The file prompt is the image dialog in save or open mode, which needs the windowed
// program; in batch mode nobody is asked and the prompt counts as cancelled.
int MyPromptFile(CQXRmain& main, std::string& file, const std::string& filter, const std::string& extension,
                 int open) {
  traceLog("MyPromptFile file=%s filt=%s ext=%s open=%d\n", file.c_str(), filter.c_str(), extension.c_str(), open);
  if (pano().batch) return 0;
  return promptFileName(main, file, filter, extension, open);
}
