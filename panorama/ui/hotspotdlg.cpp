#include "panorama/ui/hotspotdlg.h"

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "panorama/imagedlg_logic.h"
#include "panorama/ui/historylogic.h"
#include "panorama/ui/imagedlg.h"
#include "platform/profile.h"

namespace panoui {

namespace {

wxColour linkColour(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t colourValue(const wxColour& c) {
  return static_cast<uint32_t>(c.Red()) | static_cast<uint32_t>(c.Green()) << 8 | static_cast<uint32_t>(c.Blue()) << 16;
}

wxString text(const std::string& s) { return wxString::FromUTF8(s); }

}  // namespace

// The picture of the hotspot: its image scaled in, its colour filled, or its colour as a
// frame 2 pixels inside the button face. A click chooses the colour or the picture.
class HotspotPreview final : public wxWindow {
 public:
  HotspotPreview(wxWindow* parent, const PanoLink& link, std::function<void()> clicked)
      : wxWindow(parent, kIdPreview, wxDefaultPosition, wxSize(72, 72), wxBORDER_SUNKEN), link_(link),
        clicked_(std::move(clicked)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &HotspotPreview::onPaint, this);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { clicked_(); });
  }
  void reloadImage() { loadedPath_.clear(); }

 private:
  void onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    const wxColour colour = linkColour(link_.colour);
    if (link_.type == kLinkSolid) {
      dc.SetPen(wxPen(colour));
      dc.SetBrush(wxBrush(colour));
      dc.DrawRectangle(0, 0, size.x, size.y);
    } else if (link_.type == kLinkWire) {
      dc.SetPen(wxPen(colour));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(2, 2, size.x - 4, size.y - 4);
    } else if (const wxBitmap& picture = scaledImage(size); picture.IsOk()) {
      dc.DrawBitmap(picture, (size.x - picture.GetWidth()) / 2, (size.y - picture.GetHeight()) / 2);
    }
  }

  const wxBitmap& scaledImage(const wxSize& size) {
    if (loadedPath_ != link_.imagePath || scaledFor_ != size) {
      loadedPath_ = link_.imagePath;
      scaledFor_ = size;
      scaled_ = wxBitmap();
      wxImage image;
      if (!link_.imagePath.empty() && wxFileExists(text(link_.imagePath)) && image.LoadFile(text(link_.imagePath)) &&
          image.IsOk())
        scaled_ = wxBitmap(image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
    }
    return scaled_;
  }

  const PanoLink& link_;
  std::function<void()> clicked_;
  std::string loadedPath_;
  wxSize scaledFor_;
  wxBitmap scaled_;
};

CHotspotDlg::CHotspotDlg(wxWindow* parent, PanoLink& link, const std::string& homePage,
                         ImageDialogRequest* picture)
    : wxDialog(parent, kHotspotDialog, text(link.name)), link_(link), edited_(link), homePage_(homePage),
      picture_(picture) {
  transparency_.Set(static_cast<float>(edited_.transparency), kIdTransparency, kIdLess, kIdMore, 0.0f, 100.0f);
  build();
  transparency_.bind(this, this);
  writeControls();
  SetAffirmativeId(kIdOk);
  SetEscapeId(kIdCancel);
}

void CHotspotDlg::build() {
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  auto row = [&](const char* label, wxWindow* control) {
    grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(control, 1, wxEXPAND);
  };
  auto* url = new wxComboBox(this, kIdUrl, "", wxDefaultPosition, wxSize(260, -1), 0, nullptr, wxCB_DROPDOWN);
  auto* target = new wxComboBox(this, kIdTarget, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
  lv::Profile& profile = lv::appProfile();
  for (const std::string& s : hotspotUrls(profile, edited_.url, homePage_)) url->Append(text(s));
  for (const std::string& s : hotspotTargets(profile, edited_.target)) target->Append(text(s));
  url->SetSelection(0);
  target->SetSelection(0);
  row("URL:", url);
  row("Target:", target);
  row("Description:", new wxTextCtrl(this, kIdDescription, text(edited_.description)));

  auto* spin = new wxBoxSizer(wxHORIZONTAL);
  spin->Add(new wxCheckBox(this, kIdTransparencyOn, "Transparency"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  spin->Add(new wxTextCtrl(this, kIdTransparency, "", wxDefaultPosition, wxSize(50, -1)), 0, wxALIGN_CENTER_VERTICAL);
  spin->Add(new CRepeatButton(this, kIdLess, -1.0f), 0, wxLEFT, 2);
  spin->Add(new CRepeatButton(this, kIdMore, +1.0f), 0);

  auto* kinds = new wxBoxSizer(wxVERTICAL);
  kinds->Add(new wxRadioButton(this, kIdImage, "Image", wxDefaultPosition, wxDefaultSize, wxRB_GROUP));
  kinds->Add(new wxRadioButton(this, kIdSolid, "Solid"));
  kinds->Add(new wxRadioButton(this, kIdWire, "Wire"));
  for (int id : {kIdImage, kIdSolid, kIdWire}) Bind(wxEVT_RADIOBUTTON, &CHotspotDlg::onType, this, id);
  preview_ = new HotspotPreview(this, edited_, [this] { onPreviewClick(); });
  auto* look = new wxBoxSizer(wxHORIZONTAL);
  look->Add(kinds, 0, wxRIGHT, 12);
  look->Add(preview_, 0);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, kIdOk, "OK");
  ok->SetDefault();
  buttons->Add(ok, 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, kIdCancel, "Cancel"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, kIdDelete, "Delete"), 0);
  Bind(wxEVT_BUTTON, &CHotspotDlg::onOk, this, kIdOk);
  Bind(wxEVT_BUTTON, &CHotspotDlg::onButton, this, kIdCancel);
  Bind(wxEVT_BUTTON, &CHotspotDlg::onButton, this, kIdDelete);

  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(grid, 0, wxEXPAND | wxALL, 10);
  all->Add(spin, 0, wxLEFT | wxRIGHT, 10);
  all->Add(look, 0, wxALL, 10);
  all->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  SetSizerAndFit(all);
}

int CHotspotDlg::run() {
  CentreOnParent();
  return ShowModal();
}

void CHotspotDlg::readControls() { takeControls(); }

bool CHotspotDlg::takeControls() {
  // The transparency's box (for a text that is no number) shows here, once.
  const bool number = transparency_.exchange(true);
  edited_.transparencyOn = static_cast<wxCheckBox*>(FindWindow(kIdTransparencyOn))->GetValue() ? 1 : 0;
  if (static_cast<wxRadioButton*>(FindWindow(kIdSolid))->GetValue())
    edited_.type = kLinkSolid;
  else if (static_cast<wxRadioButton*>(FindWindow(kIdWire))->GetValue())
    edited_.type = kLinkWire;
  else
    edited_.type = kLinkImage;
  return number;
}

void CHotspotDlg::writeControls() {
  transparency_.exchange(false);
  static_cast<wxCheckBox*>(FindWindow(kIdTransparencyOn))->SetValue(edited_.transparencyOn != 0);
  const int kind = edited_.type == kLinkSolid ? kIdSolid : edited_.type == kLinkWire ? kIdWire : kIdImage;
  static_cast<wxRadioButton*>(FindWindow(kind))->SetValue(true);
  preview_->Refresh();
}

void CHotspotDlg::onType(wxCommandEvent&) {
  readControls();
  preview_->Refresh();
}

void CHotspotDlg::onPreviewClick() {
  readControls();
  if (edited_.type == kLinkImage)
    chooseImage();
  else
    chooseColour();
  preview_->Refresh();
}

void CHotspotDlg::chooseColour() {
  wxColourData data;
  data.SetChooseFull(true);
  data.SetColour(linkColour(edited_.colour));
  wxColourDialog dialog(this, &data);
  if (dialog.ShowModal() == wxID_OK) edited_.colour = colourValue(dialog.GetColourData().GetColour());
}

// The image dialog, one picture at a time, starting at the link's current one; its hint
// names the link and its URL.
void CHotspotDlg::chooseImage() {
  if (!picture_ || !picture_->logic) return;
  ImageDialogRequest& request = *picture_;
  request.open = 1;
  request.multiSelect = 0;
  request.title = edited_.name + " Image Selection\n" + edited_.url;
  request.fileName = edited_.imagePath;
  request.preselect.clear();
  request.chosen.clear();
  CDlgImage dialog(this, request);
  if (dialog.DoModal() == 1 && !request.chosen.empty()) {
    edited_.imagePath = request.chosen.front();
    preview_->reloadImage();
  }
}

void CHotspotDlg::onOk(wxCommandEvent&) {
  if (!takeControls()) return;
  auto* url = static_cast<wxComboBox*>(FindWindow(kIdUrl));
  auto* target = static_cast<wxComboBox*>(FindWindow(kIdTarget));
  edited_.url = trimmed(url->GetValue().utf8_string());
  edited_.target = trimmed(target->GetValue().utf8_string());
  edited_.description = trimmed(static_cast<wxTextCtrl*>(FindWindow(kIdDescription))->GetValue().utf8_string());
  edited_.transparency = static_cast<int32_t>(transparency_.spin.value);
  if (edited_.transparency < 0) edited_.transparency = 0;
  if (edited_.transparency > 100) edited_.transparency = 100;
  link_.url = edited_.url;
  link_.target = edited_.target;
  link_.description = edited_.description;
  link_.transparency = edited_.transparency;
  link_.transparencyOn = edited_.transparencyOn;
  link_.type = edited_.type;
  link_.colour = edited_.colour;
  link_.imagePath = edited_.imagePath;
  lv::Profile& profile = lv::appProfile();
  writeHotspotHistory(profile, "URL", edited_.url, comboTexts(*url));
  writeHotspotHistory(profile, "Target", edited_.target, comboTexts(*target));
  EndModal(kIdOk);
}

void CHotspotDlg::onButton(wxCommandEvent& event) { EndModal(event.GetId()); }

}  // namespace panoui
