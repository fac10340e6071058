#pragma once
// CDlgImage, dialog 110: the module's file dialog around the toolkit's generic file
// control (the desktop's own file dialog cannot hold the preview, the slider and the
// template's ids), with the preview of the selected images, their size and count, a
// slider through them, the rotation spin, "Reverse" and the image information box. The
// list and its rules stay in the module (ImageDialogLogic).
#include <wx/dialog.h>

#include <vector>

#include "panorama/imagedlg_filtertext.h"
#include "panorama/imagedlg_logic.h"

class wxGenericFileCtrl;
class wxSlider;
class wxSpinButton;
class wxStaticText;
class wxCheckBox;
class wxButton;
class wxTextCtrl;
class wxFileCtrlEvent;
class wxListEvent;

namespace panoui {

enum ImageDialogId : int {
  kImageDialog = 110,
  kIdImageOk = 1,
  kIdImageCancel = 2,
  kIdSlider = 1001,
  kIdFileCtrl = 1120,
  kIdSpin = 1167,
  kIdPreviewImage = 1186,
  kIdNoPreview = 1187,
  kIdInfo = 1188,
  kIdRotateLabel = 1189,
  kIdReverse = 1190,
  kIdFisheye = 1191,
  kIdHint = 1195,
  kIdPlaceholder = 1119,
};

class CImagePreview;

class CDlgImage final : public wxDialog {
 public:
  CDlgImage(wxWindow* parent, ImageDialogRequest& request);
  ~CDlgImage() override;
  // 1 (OK) or 2 (Cancel); the request holds the chosen paths and filter.
  int DoModal();

  // The file box's text.
  std::string boxText() const;
  int32_t sliderPosition() const;
  bool reversed() const;
  int32_t rotation() const { return request_.logic->rotation(); }

 private:
  void build();
  void restoreFrame();
  void saveFrame();
  void applyViewMode();
  void onSelection(wxFileCtrlEvent& event);
  void onFolder(wxFileCtrlEvent& event);
  void folderChanged(bool typeChange);
  void goToFolder(const std::string& folder);
  std::vector<std::string> chosenNames() const;
  void onListItem(wxListEvent& event);
  void folderItemChosen(const std::string& name, const std::string& folder);
  void selectNamedItems();
  std::string currentFolder() const;
  // The chosen type's extension (".*" for any file).
  std::string currentExtension() const;
  void showInfo(const std::string& line);
  bool confirmReplace(const std::string& path);
  void rebuildList();
  void updateControls();
  void onSlider(wxCommandEvent& event);
  void onSliderRelease(wxScrollEvent& event);
  void onSpin(int delta);
  void showRotation();
  void onReverse(wxCommandEvent& event);
  void onOk(wxCommandEvent& event);
  void showImageInfo();
  void redrawPreview();

  ImageDialogRequest& request_;
  ImageDialogLogic& logic_;
  std::vector<FilterEntry> filters_;
  wxGenericFileCtrl* files_ = nullptr;
  wxTextCtrl* box_ = nullptr;
  CImagePreview* preview_ = nullptr;
  wxButton* noPreview_ = nullptr;
  wxStaticText* info_ = nullptr;
  wxSlider* slider_ = nullptr;
  wxSpinButton* spin_ = nullptr;
  wxStaticText* rotateLabel_ = nullptr;
  wxString rotateWord_;  // "Rotate" in the chosen language, once the dialog is initialised
  wxCheckBox* reverse_ = nullptr;
  wxButton* fisheye_ = nullptr;
  wxStaticText* hint_ = nullptr;
  int32_t position_ = 0;
  bool shownOnce_ = false;
};

}  // namespace panoui
