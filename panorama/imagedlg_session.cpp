// The module's side of a running image dialog.
#include "panorama/imagedlg_session.h"

#include <algorithm>
#include <filesystem>

#include "core/trace.h"
#include "panorama/imagedlg_accept.h"
#include "panorama/imagedlg_info.h"
#include "panorama/imagedlg_slider.h"
#include "panorama/paths.h"
#include "panorama/saveprompt.h"

namespace {

// Answers the dialog window's calls from one ImageDialogList. selectionChanged rebuilds that list,
// and the other calls read its current state, so it has to run before they have anything to show.
// Previews are loaded on first request and kept in loaded_ by list position, which ties that cache
// to the order of the list. Closing and replacing are decided by helpers that get the list or the
// save's outputs.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The user's rotation survives a new selection unless a panorama or project among the names brings
// its own.
void ImageDialogSession::selectionChanged(const std::string& folder, const std::vector<std::string>& names) {
  const int32_t rotation = list_.rotation();
  list_.reset(folder);
  list_.setRotation(rotation);
  // The cache goes by position, so images of the former list would otherwise appear under new
  // entries.
  loaded_.clear();
  traceLog("CDlgImage::OnNotify path=%s\n", folder.c_str());
  for (const std::string& name : names) {
    traceLog("CDlgImage::OnNotify spec=%s\n", name.c_str());
    list_.addImageFile(name);
  }
  list_.sort();
}

// An unreadable folder ends the loop at once and gives "". An empty extension or ".*" accepts
// every regular file, and letter case is ignored.
std::string ImageDialogSession::sequenceInFolder(const std::string& folder, const std::string& extension) {
  std::vector<std::string> files;
  std::error_code error;
  const std::string wanted = upper(extension.empty() ? ".*" : extension);
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    if (wanted == ".*" || upper(pathExt(name)) == wanted) files.push_back(name);
  }
  if (files.empty()) return "";
  // Directory order is unspecified, so sorting is what makes the starting file predictable.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  return sequenceBoxText(findSequence(base + files.front(), multiSelect_));
}

std::string ImageDialogSession::infoText() { return imageListInfo(list_); }
// A panorama's strip has no images to count through: its line stays while it scrolls.
std::string ImageDialogSession::sliderText(int32_t index) {
  return list_.isPanorama() ? imageListInfo(list_) : sliderInfo(list_, index);
}

int32_t ImageDialogSession::sliderStops() {
  if (!list_.isPanorama()) return list_.count();
  // isPanorama guarantees exactly one entry here. Its size is stored unrotated, and panoramaViews
  // applies the rotation.
  const PanoImage& image = list_.images()[0];
  return panoramaViews(image.width, image.height, list_.rotation());
}
std::string ImageDialogSession::imageInfo(int32_t index) { return imageInfoText(list_, index); }
// The leading colons reach the free function, which this method's own name hides.
int32_t ImageDialogSession::glideTarget(int32_t position) { return ::glideTarget(position, list_.unitsPerImage()); }

// The returned pixels stay owned by the session, so the window must not use them after the next
// selectionChanged. An index out of range gives null pixels.
PreviewImage ImageDialogSession::preview(int32_t index) {
  PreviewImage out;
  if (index < 0 || index >= list_.count()) return out;
  const PanoImage& entry = list_.images()[static_cast<size_t>(index)];
  // Bands already have their pixels, so the file is not loaded again for each frame.
  if (entry.pixels.pixels) return {entry.pixels.width, entry.pixels.height, entry.pixels.pixels};
  loaded_.resize(static_cast<size_t>(list_.count()));
  std::unique_ptr<CImage>& image = loaded_[static_cast<size_t>(index)];
  // A failed load leaves the slot null and is tried again on the next request.
  if (!image) {
    image = loadRgbImage(entry.file);
    if (!image) {
      traceLog("Can't load image %s\n", entry.file.c_str());
      return out;
    }
  }
  return {image->width, image->height, image->pixels};
}

bool ImageDialogSession::ok(const std::string& path, const std::string& boxText, std::string* newBoxText) {
  const OkDecision decision = decideOk(list_, multiSelect_, path, boxText);
  // The text is written only on refusal, and the caller may pass null.
  if (!decision.accept && newBoxText) *newBoxText = decision.boxText;
  return decision.accept;
}

std::string ImageDialogSession::replaceQuestion(const std::string& path, int32_t filterIndex) {
  if (!outputsOf_) return "";
  return ::replaceQuestion(existingPaths(outputsOf_(path, filterIndex)));
}
