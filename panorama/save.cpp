// save: composition, then the files of the chosen format.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "bus.h"
#include "core/trace.h"
#include "filelib/image.h"
#include "panorama/commands.h"
#include "panorama/compose.h"
#include "panorama/panomessages.h"
#include "panorama/panomodule.h"
#include "panorama/panosettings.h"
#include "panorama/qxrmain.h"
#include "panorama/save.h"

namespace {

constexpr int kSaveFailed = static_cast<int>(0xf0000005u);
constexpr int kNoImages = static_cast<int>(0xf0000001u);

// Drive, folder and file title: the extension of a name is ignored. Only the last
// extension goes: "trip.2024.05.qxr" is the panorama "trip.2024.05".
std::string withoutExtension(const std::string& name) { return pathFolder(name) + pathTitle(name); }

// Keeps the first `width` columns of every row, moving the rows together in place.
void cutToWidth(CImage& image, int32_t width) {
  if (width <= 0 || width >= image.width || !image.pixels) return;
  size_t bpp = static_cast<size_t>(image.bytesPerPixel);
  size_t newRow = static_cast<size_t>(width) * bpp;
  size_t oldRow = static_cast<size_t>(image.width) * bpp;
  for (int32_t row = 1; row < image.height; ++row)
    std::memmove(image.pixels + row * newRow, image.pixels + row * oldRow, newRow);
  image.width = width;
}

// True when path names, by any spelling, the file of one of the set's images: writing the
// panorama there would destroy a photograph.
bool replacesAnImage(const CQXRmain& main, const std::string& path) {
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) return false;
  for (const PanoImage& image : main.images) {
    struct stat source {};
    if (!image.file.empty() && stat(image.file.c_str(), &source) == 0 && source.st_dev == target.st_dev &&
        source.st_ino == target.st_ino)
      return true;
  }
  return false;
}

int writePanoramaImage(CQXRmain& main, const std::string& name, int preview, int32_t format) {
  const PanoSettings& s = panoSettings();
  std::string path;
  bool folderMade = true;
  if (format == kSaveQxr) {
    std::string folder = name + ".qxr";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A path through something that is not a folder names a member of a zip archive, so
    // writing there would turn a file of that name into an archive: the save fails instead.
    folderMade = std::filesystem::is_directory(folder, error);
    path = folder + "/" + pano().panoramaTitle + ".jpg";
  } else {
    path = name + ".jpg";
  }
  if (format == kSaveScriptJpeg && s.alterFormat == 2 && main.work.width > s.outputWidth) cutToWidth(main.work, s.outputWidth);
  main.work.quality = s.jpegQuality;
  int result = 0;
  if (replacesAnImage(main, path)) {
    result = kSaveFailed;
    showMessage(result, "Error", "  Can't save panorama image\n%s\nIt is one of the images of the set.", path.c_str());
  } else if (!folderMade || !main.work.Save(path)) {
    result = kSaveFailed;
    showMessage(result, "Error", "  Can't save panorama image\n%s", path.c_str());
  }
  (void)preview;  // a preview lives in the private temporary folder; nothing needs hiding
  pano().composedWidth = main.work.width;
  pano().composedHeight = main.work.height;
  main.work.Reset();
  return result;
}

int writeMovie(CQXRmain& main, const std::string& name, const SaveGeometry& geometry) {
  std::string path = name + ".mov";
  traceLog("Create QTVR panorama %s\n", path.c_str());
  int result = makeQtvrMovie(main, path, geometry);
  main.work.Reset();
  traceLog("VRPano_MakePano result: %d\n", result);
  if (result != 0) showMessage(result, "Error", "  Can't save QTVR panorama (error code %d)\n", result);
  return result;
}

}  // namespace

std::string savedOutputPath(const std::string& name) {
  int32_t format = panoSettings().saveFormat;
  const char* ext = format == kSaveMovie ? ".mov" : (format == kSaveScriptJpeg || format == kSavePlainJpeg) ? ".jpg" : ".qxr";
  return withoutExtension(name) + ext;
}

int save(CQXRmain& main, const std::string& givenName, int preview, int printMode) {
  const std::string name = withoutExtension(givenName);
  traceLog("save: preview=%d QList=%d isData=%d name=%s\n", preview, main.imageCount(), sceneHasNodes() ? 1 : 0,
           name.c_str());
  if (!checkImages("save panorama")) return kNoImages;
  // The title of the given name: the name itself has lost its extension already, and a
  // second pathTitle would cut a dotted title once more.
  pano().panoramaTitle = pathTitle(givenName);
  // The composition knows the print sizes from these two.
  ComposeResult composed;
  composed.preview = preview;
  composed.printMode = printMode;
  int result = composePanorama(main, composed);
  if (result != 0 || printMode != 0) return result;
  const SaveGeometry& geometry = composed.geometry;
  int32_t format = panoSettings().saveFormat;
  if (format == kSaveMovie) return writeMovie(main, name, geometry);
  if (format == kSaveQxr && !sceneStreamFits(name)) {
    main.work.Reset();
    return showMessage(kSaveFailed, "Error", "path too long: %.200s...", name.c_str());
  }
  result = writePanoramaImage(main, name, preview, format);
  if (result != 0) return result;
  if (format == kSaveQxr || format == kSaveScriptJpeg) writeHotspotPictures(main, name, geometry, format);
  if (format == kSaveQxr) return sendPanoramaScene(main, name, geometry);
  return 0;
}
