#pragma once
// CHotspotDlg, dialog 184: a hotspot's URL, frame target, text, transparency, kind and
// colour or picture, edited on a copy of the link that OK writes back.
#include <wx/dialog.h>

#include <string>

#include "panorama/panolink.h"
#include "panorama/ui/controls.h"

struct ImageDialogRequest;

namespace panoui {

// Control ids of the dialog.
enum HotspotId : int {
  kHotspotDialog = 184,
  kIdOk = 1,
  kIdCancel = 2,
  kIdDelete = 7,
  kIdTransparency = 1023,
  kIdDescription = 1131,
  kIdLess = 1175,
  kIdMore = 1176,
  kIdUrl = 1197,
  kIdTarget = 1198,
  kIdSolid = 1200,
  kIdImage = 1201,
  kIdWire = 1202,
  kIdTransparencyOn = 1203,
  kIdPreview = 1207,
};

class HotspotPreview;

class CHotspotDlg final : public wxDialog, public ControlPage {
 public:
  // homePage: offered as a URL while no URL history is stored. picture: the image
  // dialog's request for the link's picture (null: the picture cannot be changed).
  CHotspotDlg(wxWindow* parent, PanoLink& link, const std::string& homePage, ImageDialogRequest* picture);

  // IDOK, IDCANCEL or 7 (Delete); OK has written the link and the histories.
  int run();

  void readControls() override;
  void writeControls() override;

  // The values being edited (the link itself changes only on OK).
  const PanoLink& edited() const { return edited_; }

 private:
  // readControls, and whether the transparency was a number (false: its box was shown).
  bool takeControls();
  void build();
  void onType(wxCommandEvent&);
  void onPreviewClick();
  void onOk(wxCommandEvent&);
  void onButton(wxCommandEvent& event);
  void chooseColour();
  void chooseImage();

  PanoLink& link_;
  PanoLink edited_;
  std::string homePage_;
  ImageDialogRequest* picture_;
  CSpinEdit transparency_;
  HotspotPreview* preview_ = nullptr;
};

}  // namespace panoui
