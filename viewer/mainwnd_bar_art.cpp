/*
 * Fills the tool bar's background and draws its edge lines over the fill; both hooks share one
 * routine, so either gives the same look.
 */
#include "viewer/mainwnd_bar_art.h"

#include <wx/dc.h>
#include <wx/settings.h>

void MainBarArt::DrawBackground(wxDC& dc, wxWindow*, const wxRect& rect) {
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.DrawRectangle(rect);
  if (rect.width < 2 || rect.height < 2) return;
  const int right = rect.GetRight(), bottom = rect.GetBottom();
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  // A line leaves out its last point: each side ends one past the corner.
  dc.DrawLine(rect.x, rect.y, right, rect.y);
  dc.DrawLine(rect.x, rect.y, rect.x, bottom);
  // The shadow takes the shared corners: with x 0 and width 10, the top line covers 0 to 8 and the
  // bottom one 0 to 9.
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(rect.x, bottom, right + 1, bottom);
  dc.DrawLine(right, rect.y, right, bottom + 1);
}

void MainBarArt::DrawPlainBackground(wxDC& dc, wxWindow* window, const wxRect& rect) {
  DrawBackground(dc, window, rect);
}
