#pragma once
// The module's side of a running image dialog: the list and its rules behind the
// interface the window calls.
#include <functional>

#include "panorama/imagedlg_list.h"
#include "panorama/imagedlg_logic.h"

class ImageDialogSession final : public ImageDialogLogic {
 public:
  explicit ImageDialogSession(bool multiSelect) : multiSelect_(multiSelect) {}
  void selectionChanged(const std::string& folder, const std::vector<std::string>& names) override;
  std::string sequenceInFolder(const std::string& folder, const std::string& extension) override;
  int32_t count() override { return list_.count(); }
  int32_t unitsPerImage() override { return list_.unitsPerImage(); }
  int32_t sliderStops() override;
  bool isPanorama() override { return list_.isPanorama(); }
  int32_t rotation() override { return list_.rotation(); }
  void setRotation(int32_t quarterTurns) override { list_.setRotation(quarterTurns); }
  std::string infoText() override;
  std::string sliderText(int32_t index) override;
  std::string imageInfo(int32_t index) override;
  PreviewImage preview(int32_t index) override;
  int32_t glideTarget(int32_t position) override;
  bool ok(const std::string& path, const std::string& boxText, std::string* newBoxText) override;
  std::string replaceQuestion(const std::string& path, int32_t filterIndex) override;

  // The outputs a save on the chosen path and type would write (save mode; without it
  // nothing is asked).
  using OutputsOf = std::function<std::vector<std::string>(const std::string& path, int32_t filterIndex)>;
  void setOutputsOf(OutputsOf outputsOf) { outputsOf_ = std::move(outputsOf); }

  ImageDialogList& list() { return list_; }

 private:
  bool multiSelect_;
  ImageDialogList list_;
  OutputsOf outputsOf_;
  // Images loaded for the preview, by list position; kept while the list stands.
  std::vector<std::unique_ptr<CImage>> loaded_;
};
