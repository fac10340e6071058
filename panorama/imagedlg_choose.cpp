// A new image set and the file prompt through the image dialog.
#include "panorama/imagedlg_choose.h"

#include <filesystem>

#include "bus.h"
#include "core/trace.h"
#include "panorama/imagedlg_filter.h"
#include "panorama/imagedlg_session.h"
#include "panorama/imagedlg_show.h"
#include "panorama/imageset.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/paths.h"
#include "panorama/qxrmain.h"
#include "panorama/saveprompt.h"
#include "panorama/ui/panoui.h"
#include "platform/notice.h"
#include "platform/profile.h"

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// Where the choice of a new set starts: the folder of the last recent file unless that
// is a panorama or project, else the folder of the last set, else the samples.
std::string newSetStart(lv::Profile& profile) {
  const std::string recent = profile.getProfileString("Recent File List", "File1", "");
  const std::string ext = upper(pathExt(recent));
  if (!recent.empty() && ext != ".QXP" && ext != ".QXR") return recent;
  const std::string last = profile.getProfileString(kSettingsSection, "FileName", "");
  if (!last.empty()) return pathFolder(last);
  const std::string samples = programFolder() + "Samples/";
  return isFolder(samples) ? samples : currentFolder();
}

int askAfterOneImage() {
  return showMessage(3, "WARNING",
                     "                 You select only one image!            \n"
                     "             For multiple images selection use            \n"
                     "              Shift or Ctrl button... Try again?           ");
}

int askAfterMixedImages() {
  return showMessage(4, "WARNING",
                     "              You select mixed images!            \n"
                     "                       Try again?           ");
}

}  // namespace

int chooseImageSet(CQXRmain& main) {
  PanoModule& m = pano();
  lv::Profile& profile = lv::appProfile();
  std::string start = newSetStart(profile);
  std::vector<std::string> preselect;
  {
    PanoImageList parsed;
    int32_t rotation = m.rotation, reverse = m.reverse, fisheye = m.fisheye;
    if (!isFolder(start) && parseSetName(main, start, parsed, rotation, reverse, fisheye) == 0)
      for (const PanoImage& image : parsed) preselect.push_back(image.file);
  }
  for (;;) {
    ImageDialogSession session(true);
    session.setRotation(m.rotation);
    ImageDialogRequest request;
    request.open = 1;
    request.multiSelect = 1;
    request.filter = kDefaultImageFilter;
    request.fileName = initialFileName(start, true);
    request.preselect = preselect;
    request.reverse = m.reverse;
    request.viewMode = profile.getProfileInt(kSettingsSection, "DlgViewImage", 2);
    request.logic = &session;
    const int shown = showImageDialog(request, static_cast<uint32_t>(main.windowHandle));
    if (shown == panoui::kNotShown) {
      traceLog("OnFileNew: no image dialog without a window\n");
      return static_cast<int>(BUS_NOTHING);
    }
    if (shown != 1) return static_cast<int>(BUS_NOTHING);
    m.rotation = session.rotation();
    m.reverse = request.reverse;
    PanoImageList chosen = session.list().takeImages();
    if (chosen.empty()) return static_cast<int>(BUS_NOTHING);
    if (chosen.size() == 1) {
      const PanoImage& one = chosen[0];
      const bool whole = m.rotation % 2 ? isWholePanorama(one.height, one.width) : isWholePanorama(one.width, one.height);
      if (!whole) {
        const int answer = askAfterOneImage();
        if (answer == lv::IDCANCEL) return static_cast<int>(BUS_MALFORMED);
        if (answer == lv::IDYES) {
          start = one.file;
          preselect = {one.file};
          continue;
        }
      }
    }
    PanoImageList list;
    for (size_t i = 0; i < chosen.size(); ++i) {
      const PanoImage& source = chosen[m.reverse ? chosen.size() - 1 - i : i];
      PanoImage entry;
      entry.file = source.file;
      entry.name = pathTitle(source.file);
      list.push_back(std::move(entry));
    }
    const int result = openImages(main, list);
    if (result == 0) {
      profile.setString(kSettingsSection, "FileName", main.setName);
      return 0;
    }
    if (list.empty()) return static_cast<int>(BUS_MALFORMED);
    if (askAfterMixedImages() != lv::IDYES) return static_cast<int>(BUS_MALFORMED);
    start = list[0].file;
    preselect.clear();
    for (const PanoImage& image : list) preselect.push_back(image.file);
  }
}

namespace {

constexpr const char* kPanoramaFilter =
    " QXR File Format  (*.qxr)|*.qxr| QTVR File Format (*.mov)|*.mov| JPEG File Format (*.jpg)|*.jpg";

std::string extensionOfFormat(int32_t format) {
  if (format == 1) return ".mov";
  if (format == 2 || format == 3) return ".jpg";
  return ".qxr";
}

// The folder the prompt starts in when no path is remembered: "Project/" in the program
// folder, made when saving; "" when it cannot be used.
std::string projectFolder(bool saving) {
  const std::string folder = programFolder() + "Project/";
  std::error_code error;
  if (saving) std::filesystem::create_directories(folder, error);
  return isFolder(folder) ? folder : "";
}

// The name an image set suggests: the file for a single stitched panorama, else the
// set's folder name.
std::string setSuggestion(const std::string& file) {
  if (pano().singlePanorama) return pathTitle(file);
  std::string folder = pathFolder(file);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return pathTitle(folder + ".x");
}

// The path that the prompt's answer names: the chosen folder and title with, for a
// panorama, the extension of the format that the save will write (the typed one when
// it is a format's, else the chosen type's); otherwise the typed extension, or the
// wanted one when none was typed.
std::string promptedPath(const std::string& chosen, bool panoramaFilter, const std::string& typeExtension) {
  const std::string typed = pathExt(chosen);
  const std::string ext =
      panoramaFilter ? panoramaExtension(chosen, typeExtension) : typed.empty() ? typeExtension : typed;
  return pathFolder(chosen) + pathTitle(chosen) + ext;
}

}  // namespace

int promptFileName(CQXRmain&, std::string& file, const std::string& filter, const std::string& extension, int open) {
  lv::Profile& profile = lv::appProfile();
  const bool panoramaFilter = !open && filter.empty();
  std::string wanted = panoramaFilter ? extensionOfFormat(panoSettings().saveFormat) : extension;
  const std::string title = panoramaFilter ? "Panorama Files" : filter;
  const std::string filterText =
      panoramaFilter ? kPanoramaFilter : filter + " (*" + extension + ")|*" + extension;
  const std::string remembered = profile.getProfileString(kSettingsSection, "Path" + wanted, "");
  std::string folder = pathFolder(remembered);
  if (folder.size() < 5 || !isFolder(folder)) folder = projectFolder(!open);
  std::string name = pathTitle(remembered);
  const std::string fileExt = upper(pathExt(file));
  if ((!open || name.empty()) && !fileExt.empty() && fileExt != upper(wanted)) {
    if (fileExt == ".QXR" || fileExt == ".QXP" || fileExt == ".MOV") {
      folder = pathFolder(file);
      name = pathTitle(file);
    } else {
      name = setSuggestion(file);
      if (remembered.empty()) folder = pathFolder(file);
    }
  }
  if (name.empty()) name = "Panorama";

  ImageDialogSession session(false);
  ImageDialogRequest request;
  request.open = open;
  request.filter = filterText;
  const std::vector<FilterEntry> entries = parseFilter(filterText);
  request.title = title;
  request.fileName = folder + name + wanted;
  // The entry of the wanted extension (a bare ".jpg" is a file name without one).
  request.filterIndex = filterIndexFor(entries, request.fileName);
  request.viewMode = profile.getProfileInt(kSettingsSection, "DlgViewMode", 2);
  request.logic = &session;
  // Saving asks before it replaces what the save would write.
  if (!open)
    session.setOutputsOf([&](const std::string& chosen, int32_t filterIndex) {
      const std::string type = panoramaFilter ? filterExtension(entries, filterIndex) : wanted;
      const std::string path = promptedPath(chosen, panoramaFilter, type);
      return panoramaFilter ? panoramaOutputs(path, panoSettings()) : std::vector<std::string>{path};
    });
  const int shown = showImageDialog(request, 0);
  profile.setDword(kSettingsSection, "DlgViewMode", static_cast<uint32_t>(request.viewMode));
  traceLog("MyPromptFile.DoModal() Result=%d(%s) Error=%d\n", shown, shown == 1 ? "OK" : "CANCEL", 0);
  if (shown != 1 || request.chosen.empty()) return 0;
  if (panoramaFilter) wanted = filterExtension(entries, request.chosenFilter);
  const std::string chosen = request.chosen[0];
  if (open && upper(pathExt(chosen)) == ".QXP" && session.count() == 0)
    // Input that cannot be loaded: captioned as the other boxes of such input.
    return showMessage(0, "ERROR", "    Error loading project. Can't find attached images!   ");
  file = promptedPath(chosen, panoramaFilter, wanted);
  profile.setString(kSettingsSection, "Path" + pathExt(file), file);
  return 1;
}
