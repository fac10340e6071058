#include "viewer/about.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "platform/desktop.h"
#include "platform/paths.h"
#include "platform/profile.h"

const char* const kDefaultLink = "www.example.org/lumivex";

namespace {

// Bitmap 159: the maker's banner, drawn here rather than shipped as a file.
wxBitmap makerBanner() {
  wxBitmap bitmap(240, 48, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(0x1F, 0x3A, 0x6E)));
  dc.Clear();
  dc.SetTextForeground(*wxWHITE);
  dc.SetFont(wxFontInfo(12).Bold());
  wxString text = wxString::FromUTF8(kDefaultLink);
  wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, (240 - extent.x) / 2, (48 - extent.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

wxBitmap programIcon(wxWindow* parent) {
  auto* top = parent ? wxDynamicCast(wxGetTopLevelParent(parent), wxTopLevelWindow) : nullptr;
  if (top && top->GetIcon().IsOk()) {
    wxBitmap icon;
    icon.CopyFromIcon(top->GetIcon());
    return icon;
  }
  return wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX);
}

// A link from the profile goes to the desktop as one argument: a blank or a control
// character in it would make it something else than the one address it claims to be.
bool isPlainAddress(const std::string& link) {
  return !link.empty() &&
         std::none_of(link.begin(), link.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, kDialogId, "About " + wxString::FromUTF8(lv::programName().c_str())),
      hand_(wxCURSOR_HAND) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticBitmap(this, wxID_ANY, programIcon(parent)), 0, wxALL, 10);
  top->Add(new wxStaticText(this, wxID_STATIC, wxString::FromUTF8(lv::programName().c_str())), 1,
           wxALIGN_CENTER_VERTICAL | wxALL, 10);
  auto* picture = new wxStaticBitmap(this, kPictureId, makerBanner());
  // The picture's only behaviour of its own: the hand cursor while the mouse is over it.
  if (!hand_.IsOk()) hand_ = wxCursor(wxCURSOR_ARROW);
  picture->SetCursor(hand_);
  picture->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { OnLink(); });
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(top, 0, wxEXPAND);
  column->Add(picture, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 10);
  column->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_CENTER | wxALL, 10);
  SetSizerAndFit(column);
  Centre();
}

std::string CAboutDlg::linkAddress() {
  std::string link = lv::appProfile().getProfileString("Settings", "Link", kDefaultLink);
  return isPlainAddress(link) ? "http://" + link : "";
}

void CAboutDlg::OnLink() {
  std::string address = linkAddress();
  if (!address.empty()) lv::openWithDesktop(lv::programFolder(), address);
}

void showAboutBox(wxWindow* parent) {
  CAboutDlg dialog(parent);
  dialog.ShowModal();
}
