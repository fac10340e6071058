#pragma once
// What the image dialog's window asks of the module while it runs: the module keeps the
// list and its rules (imagedlg_list.h), the window in the UI library shows them. The
// window reaches the module only through this interface, whose calls go through its
// table of virtual functions, so the UI library links none of the module's code.
#include <cstdint>
#include <string>
#include <vector>

// One image for the preview: 24-bit rows, top row first; null pixels when it cannot be
// loaded.
struct PreviewImage {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* pixels = nullptr;
};

class ImageDialogLogic {
 public:
  virtual ~ImageDialogLogic() = default;
  // The selection changed: the folder shown and the names in the file box (or the
  // selected items). Rebuilds the list.
  virtual void selectionChanged(const std::string& folder, const std::vector<std::string>& names) = 0;
  // The first file of the folder with the extension starts a sequence search: the set
  // name for the file box, "" when the folder holds none.
  virtual std::string sequenceInFolder(const std::string& folder, const std::string& extension) = 0;
  virtual int32_t count() = 0;
  virtual int32_t unitsPerImage() = 0;
  // The stops along the slider: the count, or the views of one stitched panorama's
  // strip, which the slider scrolls.
  virtual int32_t sliderStops() = 0;
  virtual bool isPanorama() = 0;
  virtual int32_t rotation() = 0;
  virtual void setRotation(int32_t quarterTurns) = 0;
  virtual std::string infoText() = 0;
  virtual std::string sliderText(int32_t index) = 0;
  virtual std::string imageInfo(int32_t index) = 0;
  virtual PreviewImage preview(int32_t index) = 0;
  virtual int32_t glideTarget(int32_t position) = 0;
  // OK was pressed on path with the file box showing boxText: true to close; false to
  // stay open with the box showing *newBoxText.
  virtual bool ok(const std::string& path, const std::string& boxText, std::string* newBoxText) = 0;
  // OK in save mode on path with the type filterIndex (1-based) chosen: the question to
  // ask before the outputs that the save writes are replaced; "" when none exists.
  virtual std::string replaceQuestion(const std::string& path, int32_t filterIndex) = 0;
};

// The dialog's request and its answer.
struct ImageDialogRequest {
  int open = 1;         // open or save mode
  int multiSelect = 0;  // multiple selection: the image-set choice
  std::string filter;   // "text|pattern|text|pattern..." or one "text (pattern)"
  int32_t filterIndex = 1;  // 1-based
  std::string title;    // replaces the hint when not empty
  std::string fileName; // the starting folder and name
  std::vector<std::string> preselect;  // names to select (multiple selection)
  int32_t viewMode = 2;
  int32_t reverse = 0;
  ImageDialogLogic* logic = nullptr;
  // Answers.
  std::vector<std::string> chosen;  // the chosen paths
  int32_t chosenFilter = 1;
};
