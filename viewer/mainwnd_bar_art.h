#pragma once
// The main tool bar paints its own border: the whole bar in the button-face colour,
// framed by a 3D rectangle (highlight above and left, shadow below and right).
#include <wx/aui/auibar.h>

class MainBarArt final : public wxAuiDefaultToolBarArt {
 public:
  wxAuiToolBarArt* Clone() override { return new MainBarArt(*this); }
  void DrawBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
  void DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) override;
};
